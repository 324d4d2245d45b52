// The readers that ask a printer for its information items, its model and its firmware version,
// built on the reply decoding of app/tool/codec/read_data.h. Decoded texts are never logged.
#pragma once
#include "app/models/sn_version.h"

#include <QCoroTask>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace molv::read_data {

// One information item of a model read from the printer; nothing for a disabled item or an unknown
// FunctionType, the empty text when no reply came or its code is not 0. Throws when the item lacks
// a key it reads or a reply of code 0 carries no text data.
QCoro::Task<std::optional<QString>> getDeviceInfo(nlohmann::ordered_json item, QString handle);
QCoro::Task<SnVersion> getSnVersion(QString modelName, QString handle);
QCoro::Task<QString> readVersion(QString modelName, QString handle);
// The model name the printer reports, or the empty text when it does not answer.
QCoro::Task<QString> getDeviceModelTypeInfo(QString handle);
// The ModelName under which the model's configuration is found.
QCoro::Task<QString> getShowVersionTag(QString modelName);

} // namespace molv::read_data
