/*
 * Runs one table of address texts, dotted ones for four boxes and colon-separated ones for six,
 * through split and shown. split has to answer the parts in order as they were typed, letter case
 * included, or nullopt for a text the boxes cannot hold; shown has to agree with it case by case.
 */
#include "app/widgets/controls/segmented_value.h"

#include <gtest/gtest.h>

using namespace molv;

TEST(SegmentedValueTest, SplitsOnlyWhatTheBoxesCanHold) {
    struct Case {
        const char* value;
        bool ip;
        std::optional<QStringList> parts;
    };
    // An empty text has no separator at all and still counts as four empty parts, while "1.2.3"
    // with its three parts is refused.
    const QStringList noParts4(4, QString());
    const Case cases[] = {
        {"192.168.1.1", true, QStringList{"192", "168", "1", "1"}},
        {"", true, noParts4},
        {"192...", true, QStringList{"192", "", "", ""}}, // as the boxes report a partial address
        {"255.0.0.255", true, QStringList{"255", "0", "0", "255"}},
        {"256.1.1.1", true, std::nullopt}, // a box holds 0 to 255, as typing leaves it
        {"1.1.1.300", true, std::nullopt},
        {"1.2.3", true, std::nullopt},
        {"1.2.3.4.5", true, std::nullopt},
        {"1.2.3.a", true, std::nullopt},
        {"1.2.3.-4", true, std::nullopt},
        {"1.2.3. 4", true, std::nullopt},
        {"1234.1.1.1", true, std::nullopt},
        {"fe80::1", true, std::nullopt},
        {"AA:bb:00:11:22:33", false, QStringList{"AA", "bb", "00", "11", "22", "33"}},
        {":::::", false, QStringList(6, QString())},
        {"AA:BB:CC:DD:EE", false, std::nullopt},
        {"AAA:B:C:D:E:F", false, std::nullopt},
        {"GG:00:00:00:00:00", false, std::nullopt},
    };
    for (const Case& c : cases) {
        const QString value = QString::fromUtf8(c.value);
        const QString separator = c.ip ? QStringLiteral(".") : QStringLiteral(":");
        const segmented::Shape& shape = c.ip ? segmented::ipv4() : segmented::mac();
        EXPECT_EQ(segmented::split(value, separator, shape), c.parts) << c.value;
        // A refused text is shown as empty, so only split tells it from an accepted "".
        EXPECT_EQ(segmented::shown(value, separator, shape), c.parts ? value : QString()) << c.value;
    }
}
