// Proportional layouts of the till: parts share the space along a row or column by their flex
// numbers, whatever their content asks for.
#pragma once
#include <QBoxLayout>
#include <QWidget>

namespace molv::flex {

// A layout without margins or spacing on `owner`.
inline QBoxLayout* line(QWidget* owner, QBoxLayout::Direction direction) {
    auto* layout = new QBoxLayout(direction, owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

inline QWidget* add(QBoxLayout* layout, QWidget* part, int flex) {
    part->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    part->setMinimumSize(0, 0);
    layout->addWidget(part, flex);
    return part;
}

inline void gap(QBoxLayout* layout, int flex) {
    layout->addStretch(flex);
}

} // namespace molv::flex
