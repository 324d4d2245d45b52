// The broadcast dialog's reading of the device service: the search reply with its printer list, the
// frames built for each printer found, and the echo that confirms a frame.
// Input: a line "packet", then the search reply's body, a line "%%" and the echo reply's body.
#include "app/request/http_transformer.h"
#include "app/system_setting/auto_set/broadcast_frame.h"
#include "app/tool/codec/codec_error.h"
#include "app/tool/codec/hex_transfer.h"
#include "fuzz/fuzz_support.h"

#include <cstdlib>

namespace {

// Turns a refused body into an empty result that the caller can test. Only UndecodableReply is
// caught, so another exception would leave the harness and count as a finding.
std::optional<nlohmann::ordered_json> decoded(std::string_view body) {
    try {
        return molv::HttpTransformer::instance().parse(QByteArray(body.data(), qsizetype(body.size()))).data;
    } catch (const molv::UndecodableReply&) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace molv;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const fuzz::Header h = fuzz::splitHeader(input);
    const int packet = h.value(0, 1);
    // Even an empty payload gives one piece, so pieces[0] needs no check while pieces[1] does.
    const std::vector<std::string_view> pieces = fuzz::splitPieces(h.payload);

    const std::optional<nlohmann::ordered_json> search = decoded(pieces[0]);
    const std::optional<nlohmann::ordered_json> echo =
        pieces.size() > 1 ? decoded(pieces[1]) : std::optional<nlohmann::ordered_json>();
    // Read before the search reply is tested, so an echo still runs through returnTag when the
    // search is undecodable. A missing or undecodable echo gives an empty tag.
    const QByteArray received = echo ? broadcast_frame::returnTag(*echo) : QByteArray();
    if (!search) return 0;
    const std::optional<QList<Device>> found = broadcast_frame::searchReply(*search);
    if (!found) return 0;
    for (const Device& d : *found) {
        // A device that searchReply lets through with an unusable sn is a finding; the hex text
        // and the tag below are built from it.
        if (!broadcast_frame::isUsableSn(d.sn)) std::abort();
        const QString snHex = hex_transfer::strToHexString(d.sn);
        const QString tag = broadcast_frame::tag(d.sn);
        // Only the first element spells out std::pair; the list's type is deduced from it and the
        // other two convert to it.
        for (const auto& [item, value] : {std::pair{broadcast_frame::ipItem, d.ip},
                                          {broadcast_frame::maskItem, d.mask},
                                          {broadcast_frame::gatewayItem, d.gateway}}) {
            const QString command = broadcast_frame::getKeyByNetOrWifi(d.type, item, value);
            if (!command.isEmpty()) (void)broadcast_frame::frame(tag, packet, command);
        }
        (void)broadcast_frame::frame(tag, packet, broadcast_frame::unlockCommand());
        const QByteArray expected = broadcast_frame::sendCodeTag(packet, snHex);
        // An expected tag must confirm itself. The received one may or may not match, so its
        // result is dropped.
        if (!broadcast_frame::confirms(expected, expected)) std::abort();
        (void)broadcast_frame::confirms(received, expected);
        (void)d.toJson();
    }
    return 0;
}
