#pragma once

#include <QByteArray>
#include <QString>

// A new DICOM UID under the prefix (digits and dots), at most 64 characters;
// empty when the prefix leaves no room for a unique part.
QString dvlDcmMakeUID(const QByteArray& prefixo);
