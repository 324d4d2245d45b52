// The push button of the printer pages' button rows: a translated label on the theme colour.
#pragma once
#include <QString>
#include <functional>

namespace molv {

class InsButton;

// Named by its key, so that tests and style find it.
InsButton* pageButton(const QString& key, std::function<void()> onPressed);

} // namespace molv
