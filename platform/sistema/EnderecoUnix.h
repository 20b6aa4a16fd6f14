#pragma once

#include <sys/un.h>

#include <QByteArray>

// The address of a local stream socket at caminho. False, with a warning that names the path,
// when the path does not fit sun_path (107 bytes and the terminator): a cut path would reach
// another socket or none.
bool EnderecoUnix(const QByteArray& caminho, sockaddr_un& endereco);
