// The printer pages' shared looks: the push button of their button rows (a translated label on
// the theme colour), their scroll area and the white ground of its content.
#pragma once
#include <QString>
#include <functional>

class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace molv {

class InsButton;

// Named by its key, so that tests and style find it.
InsButton* pageButton(const QString& key, std::function<void()> onPressed);
// The page's one scroll area, filling it without margins or frame.
QScrollArea* pageScrollArea(QWidget* page);
// The content of a page's scroll area.
void whiteGround(QWidget* content);
// The column of a new white content for `scroll`, whose old content goes (later: it may hold the
// button whose press asked for the rebuild); the caller fills it and hands its parentWidget() to
// scroll->setWidget.
QVBoxLayout* freshPageColumn(QScrollArea* scroll);
// The pages' padding at the current scale, for a column that follows a rescale in place.
void padPageColumn(QVBoxLayout* column);
// The column of a white content that fills `page` with the pages' padding.
QVBoxLayout* whitePageColumn(QWidget* page);

} // namespace molv
