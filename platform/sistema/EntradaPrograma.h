#pragma once

#include <QString>
#include <functional>

// Runs a program's entry. An exception that leaves it is shown with its message (and written to the
// standard error) under the caption titulo, and the entry ends with 1; a termination signal closes
// that message.
int ExecutaEntrada(const QString& titulo, const std::function<int()>& entrada);
