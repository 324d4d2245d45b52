#include "app/widgets/controls/icon_model.h"

#include "app/widgets/controls/app_style.h"
#include "app/widgets/controls/svg_icon.h"
#include "platform/core/translator.h"
#include "platform/ui/screen_scale.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace molv {

QString icon_model::shownIcon(const IconText& entry, bool selectionEmpty) {
    if (entry.id == selectionDependentId && !selectionEmpty && !entry.activeIcon.isEmpty()) return entry.activeIcon;
    return entry.icon;
}

bool icon_model::greyLabel(const IconText& entry, bool selectionEmpty) {
    return entry.id == selectionDependentId && selectionEmpty;
}

namespace {
// One entry: the whole area takes the tap.
class Entry : public QWidget {
public:
    Entry(std::function<void()> tap, QWidget* parent) : QWidget(parent), tap_(std::move(tap)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && tap_) tap_();
    }

private:
    std::function<void()> tap_;
};
} // namespace

IconModel::IconModel(std::function<void(int)> onTap, QList<IconText> entries, bool selectionEmpty, QWidget* parent)
    : QWidget(parent), onTap_(std::move(onTap)), entries_(std::move(entries)), selectionEmpty_(selectionEmpty) {
    new QHBoxLayout(this);
    layout()->setContentsMargins(0, 0, 0, 0);
    rebuild();
    connect(&Translator::instance(), &Translator::localeChanged, this, &IconModel::rebuild);
}

void IconModel::setSelectionEmpty(bool empty) {
    if (empty == selectionEmpty_) return;
    selectionEmpty_ = empty;
    rebuild();
}

QWidget* IconModel::entryWidget(int id) const {
    for (const auto& [entryId, w] : shown_)
        if (entryId == id) return w;
    return nullptr;
}

void IconModel::rebuild() {
    auto* row = static_cast<QHBoxLayout*>(layout());
    while (QLayoutItem* item = row->takeAt(0)) {
        // An entry may be rebuilt from inside its own tap: let it finish first.
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    shown_.clear();
    bool first = true;
    for (const auto& entry : entries_) {
        if (!entry.visible) continue;
        if (!first) row->addStretch(1);
        first = false;
        QWidget* child = buildChild(entry);
        shown_.append({entry.id, child});
        row->addWidget(child);
        row->addSpacing(30);
    }
}

QWidget* IconModel::buildChild(const IconText& entry) {
    const int id = entry.id;
    auto* child = new Entry(
        [this, id] {
            if (onTap_) onTap_(id);
        },
        this);
    auto* column = new QVBoxLayout(child);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    const QString icon = icon_model::shownIcon(entry, selectionEmpty_);
    if (!entry.icon.isEmpty()) {
        const int side = std::max(16, qRound(sw(50)));
        auto* image = new QLabel(child);
        image->setObjectName(QStringLiteral("toolIcon"));
        image->setProperty("iconName", icon);
        image->setPixmap(svg_icon::pixmap(icon, QSize(side, side)));
        image->setFixedSize(side, side);
        column->addWidget(image, 0, Qt::AlignHCenter);
    }
    const TextStyle& style =
        icon_model::greyLabel(entry, selectionEmpty_) ? AppTextStyle::setDescStyle() : AppTextStyle::setColorStyle();
    auto* label = new QLabel(molv::tr(entry.label), child);
    label->setObjectName(QStringLiteral("toolLabel"));
    label->setFont(app_style::font(style));
    app_style::setTextColor(label, style.color);
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label, 0, Qt::AlignHCenter);
    return child;
}

} // namespace molv
