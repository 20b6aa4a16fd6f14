/*
 * Stores the message as UTF-8 too, giving what() a lasting pointer.
 */
#include "EDatabaseError.h"

EDatabaseError::EDatabaseError(QString mensagem, int sqlCode)
    : mensagem_(std::move(mensagem)), utf8_(mensagem_.toUtf8()), sqlCode_(sqlCode) {}

void Abort() { throw EAbort(); }
