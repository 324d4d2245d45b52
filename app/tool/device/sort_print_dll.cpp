/*
 * Looks a model up in a JSON file, despite its .ini name, whose members each map a configuration
 * name to a list of models, and answers the name of the member that lists it.
 */
#include "app/tool/device/sort_print_dll.h"

#include "app/tool/json_read.h"
#include "app/tool/log_utils.h"
#include "platform/engine/settings.h"

#include <QFile>
#include <nlohmann/json.hpp>

namespace molv::sortPrintDll {

QString getCommonConfigName(const QString& model) {
    const QString path = Settings::instance().shippedDir() + QStringLiteral("/data/assets/commonConfig.ini");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        LogUtils::d(QStringLiteral("getCommonConfigName: cannot read ") + path);
        return {};
    }
    const QByteArray text = file.readAll();
    // Ordered: the first member that lists the model wins, so member order must survive the parse.
    const auto map = json_read::parse(text);
    if (!map.is_object()) {
        LogUtils::d(QStringLiteral("getCommonConfigName: ") + path + QStringLiteral(" is not a JSON object"));
        return {};
    }
    const std::string wanted = model.toStdString();
    // With {"A": ["X"], "B": ["X", "Y"]}, "X" gives "A" and "Y" gives "B". A member that is not a
    // list is passed over.
    for (const auto& [name, models] : map.items()) {
        if (!models.is_array()) continue;
        for (const auto& listed : models)
            if (listed.is_string() && listed.get_ref<const std::string&>() == wanted)
                return QString::fromStdString(name);
    }
    return {};
}

} // namespace molv::sortPrintDll
