// Small screen helpers.
#pragma once
#include <QWidget>

namespace molv::WidgetHelper {

inline constexpr int placeholderFlex = 29;

// An empty part that takes 29 shares of the free space along the row or column that holds it.
QWidget* expendedPlaceholder();

} // namespace molv::WidgetHelper
