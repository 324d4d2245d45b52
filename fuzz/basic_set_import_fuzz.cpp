// The basic settings' import file, for the models of the selected printers; a file that merges is
// exported again, and that export must import to the same values; a member that is left out is
// never among them.
// Input: the selected models, one per line, then a line "%%", then the file. Without "%%" the whole
// input is the file and one model "M1" is selected.
#include <QWidget> // complete before the form state holds a QPointer to one

#include "app/system_setting/basic_set/basic_set_state.h"
#include "fuzz/fuzz_support.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace molv;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string_view> pieces = fuzz::splitPieces(input);
    QStringList models{QStringLiteral("M1")};
    std::string_view file = input;
    if (pieces.size() >= 2) {
        models = fuzz::text(pieces[0]).split(u'\n', Qt::SkipEmptyParts);
        file = input.substr(pieces[0].size() + 4);
    }
    const basic_set::Import first = basic_set::readImport(QByteArray(file.data(), qsizetype(file.size())), models);
    if (first.outcome != basic_set::Import::Outcome::merge) return 0;
    // A member left out is named and never merged.
    for (const QStringList* left : {&first.wrongKind, &first.controlText})
        for (const QString& key : *left)
            if (first.values.contains(key)) std::abort();
    const std::string exported = basic_set::exportText(models, first.values);
    const basic_set::Import again = basic_set::readImport(QByteArray::fromStdString(exported), models);
    if (again.outcome != basic_set::Import::Outcome::merge || again.values != first.values) std::abort();
    return 0;
}
