/*
 * Supplies the parts that settings pages are built from. For a scrolling page, pageScrollArea
 * fills the page and freshPageColumn starts new content at each call; whitePageColumn serves a
 * page that does not scroll. Both columns get the same ground and padding through paddedColumn.
 */
#include "app/system_setting/page_button.h"

#include "app/widgets/controls/app_style.h"
#include "app/widgets/controls/ins_button.h"
#include "platform/ui/screen_scale.h"

#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

namespace molv {

InsButton* pageButton(const QString& key, std::function<void()> onPressed) {
    auto* button = new InsButton(InsButtonOptions{key, Qt::white, app_style::titleBlue(), ssp(20), sw(150), sh(46),
                                                  false, std::move(onPressed), true});
    button->setObjectName(key);
    return button;
}

QScrollArea* pageScrollArea(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    layout->addWidget(scroll);
    return scroll;
}

void whiteGround(QWidget* content) {
    content->setObjectName(QStringLiteral("pageGround"));
    // A plain QWidget may not paint a style sheet background without this attribute. The selector
    // names the object, so child widgets do not turn white too.
    content->setAttribute(Qt::WA_StyledBackground);
    content->setStyleSheet(QStringLiteral("QWidget#pageGround { background: #ffffff; }"));
}

void padPageColumn(QVBoxLayout* column) {
    column->setContentsMargins(int(sw(30)), int(sh(20)), int(sw(30)), int(sh(20)));
}

namespace {
QVBoxLayout* paddedColumn(QWidget* content) {
    whiteGround(content);
    auto* column = new QVBoxLayout(content);
    padPageColumn(column);
    return column;
}
} // namespace

QVBoxLayout* freshPageColumn(QScrollArea* scroll) {
    // takeWidget ends the scroll area's ownership, so the old content has to be deleted here.
    if (QWidget* old = scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    return paddedColumn(new QWidget);
}

QVBoxLayout* whitePageColumn(QWidget* page) {
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    // whiteGround renames its widget; using an inner one lets the page keep its own object name.
    auto* content = new QWidget(page);
    outer->addWidget(content);
    return paddedColumn(content);
}

} // namespace molv
