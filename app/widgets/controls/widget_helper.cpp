/*
 * Builds an empty widget that takes a share of a layout's spare room in both directions and can
 * shrink to nothing.
 */
#include "app/widgets/controls/widget_helper.h"

namespace molv::WidgetHelper {

QWidget* expendedPlaceholder() {
    auto* gap = new QWidget;
    gap->setObjectName(QStringLiteral("expendedPlaceholder"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setHorizontalStretch(placeholderFlex);
    policy.setVerticalStretch(placeholderFlex);
    gap->setSizePolicy(policy);
    gap->setMinimumSize(0, 0);
    return gap;
}

} // namespace molv::WidgetHelper
