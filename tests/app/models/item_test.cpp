#include "app/models/item.h"

#include <gtest/gtest.h>

using namespace molv;

namespace {

Item printer(qint64 id, const QString& name) {
    Item item;
    item.deviceRecord.id = id;
    item.deviceRecord.name = name;
    return item;
}

TEST(Item, LookUpByIdNeedsExactlyOneRow) {
    const QList<Item> list{printer(1, "a"), printer(2, "b"), printer(2, "b again"), printer(3, "c")};
    EXPECT_EQ(getPrinterInfoById(3, list).deviceRecord.name, "c");
    EXPECT_EQ(getPrinterInfoById(1, list).deviceRecord.name, "a");
    EXPECT_THROW(getPrinterInfoById(2, list), PrinterLookupError);
    EXPECT_THROW(getPrinterInfoById(4, list), PrinterLookupError);
    EXPECT_THROW(getPrinterInfoById(1, {}), PrinterLookupError);
}

TEST(Item, TextFormShowsMissingValuesAsEmpty) {
    Item item;
    EXPECT_EQ(item.toString(), "sn:,version:,serialNumber:");
    item.deviceRecord.sn = "SN1";
    item.deviceRecord.version = "V2.1";
    item.deviceRecord.serialNumber = "COM3";
    EXPECT_EQ(item.toString(), "sn:SN1,version:V2.1,serialNumber:COM3");
}

} // namespace
