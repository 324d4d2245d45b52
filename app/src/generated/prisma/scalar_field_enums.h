// The column lists of the four tables; a table's full list, in order, is the selection of its
// operations.
#pragma once
#include <QString>
#include <QStringList>

namespace molv {

enum class MigrateScalarFieldEnum { id, version };
enum class UserScalarFieldEnum { id, userName, password, model, type, addDelFlag, editFlag, groupIds };
enum class TbDeviceScalarFieldEnum {
    id,
    groupId,
    name,
    status,
    model,
    interface,
    sn,
    version,
    serialNumber,
    baudRate,
    parityCheck,
    stopBit,
    ip,
    port,
    lpt
};
enum class TbGroupScalarFieldEnum { id, name, type, ipStart, ipEnd };

// The column that a value names ("group_id" for groupId).
QString columnName(MigrateScalarFieldEnum v);
QString columnName(UserScalarFieldEnum v);
QString columnName(TbDeviceScalarFieldEnum v);
QString columnName(TbGroupScalarFieldEnum v);

// "TbDeviceScalarFieldEnum.groupId".
QString toString(MigrateScalarFieldEnum v);
QString toString(UserScalarFieldEnum v);
QString toString(TbDeviceScalarFieldEnum v);
QString toString(TbGroupScalarFieldEnum v);

// Every column of the table, in order.
QStringList migrateColumns();
QStringList userColumns();
QStringList tbDeviceColumns();
QStringList tbGroupColumns();

} // namespace molv
