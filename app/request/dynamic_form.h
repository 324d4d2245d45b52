// Reading and writing one printer parameter of the settings form: the command for the parameter,
// the operation it travels by, and the Result with its message.
#pragma once
#include "app/models/form_item_config.h"
#include "app/models/param_result.h"

#include <QCoroTask>
#include <QString>

namespace molv::dynamic_form {

// Key ids of the buzzer, whose reply goes to the form undecoded.
inline constexpr int kBuzzerKeys[] = {219, 251};

// Reads (Type::read) or writes (Type::write) the parameter. A missing or failed reply is a failed
// Result; a value that cannot be encoded or a reply that cannot be decoded throws.
QCoro::Task<Result> sendData(QString handle, QString itemKey, FormItemConfig config, int clearBuffer, Type type,
                             QString value);
QCoro::Task<Result> readData(QString handle, QString itemKey, FormItemConfig config, int clearBuffer);
QCoro::Task<Result> writeData(QString handle, QString itemKey, QString value, FormItemConfig config, int clearBuffer);

} // namespace molv::dynamic_form
