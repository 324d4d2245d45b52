#include "app/request/printer_name.h"

#include "app/request/http_api.h"

namespace molv {

QString printerName(qint64 id) {
    for (const Item& item : HttpApi::printerAllList())
        if (item.deviceRecord.id == id) return item.deviceRecord.name;
    return QString::number(id);
}

} // namespace molv
