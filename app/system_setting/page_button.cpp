#include "app/system_setting/page_button.h"

#include "app/widgets/controls/app_style.h"
#include "app/widgets/controls/ins_button.h"
#include "platform/ui/screen_scale.h"

namespace molv {

InsButton* pageButton(const QString& key, std::function<void()> onPressed) {
    auto* button = new InsButton(
        InsButtonOptions{key, Qt::white, app_style::titleBlue(), ssp(20), sw(150), sh(46), false, std::move(onPressed),
                         true});
    button->setObjectName(key);
    return button;
}

} // namespace molv
