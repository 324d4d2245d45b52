// The settings form's records of a model configuration, read as the form does: with no printer
// connected and with one connected at 203 dpi (the lengths then get their millimetre bounds).
#include "app/request/http_api.h"
#include "app/widgets/dynamic_form/form_field_model.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace molv;
    const QString text = fuzz::text(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const char* dpi : {"", "203"}) {
        device_state::setResolution(QString::fromLatin1(dpi));
        const QList<FormFieldModel> fields = dynamic_form::parseForm(text, QStringLiteral("en_US"));
        (void)dynamic_form::getBuzzerKey(fields);
        const QStringList children = dynamic_form::readBuzzerListFormField(fields);
        for (const FormFieldModel& f : fields) (void)dynamic_form::checkISBuzzerChild(f.key, children);
    }
    device_state::setResolution(QString());
    return 0;
}
