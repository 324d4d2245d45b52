/*
 * Shows a row of tappable entries, each an optional icon over a label, and reports the tapped
 * entry's id. The visible entries are built once; restyle then sets their icons, texts, fonts and
 * colours, and runs again when the language changes or the selection becomes empty or filled.
 * Entries are matched to their widgets by id.
 */
#include "app/widgets/controls/icon_model.h"

#include "app/widgets/controls/app_style.h"
#include "app/widgets/controls/focus_ring.h"
#include "app/widgets/controls/svg_icon.h"
#include "platform/core/translator.h"
#include "platform/ui/screen_scale.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace molv {

// Only the entry with selectionDependentId ever swaps its icon, and only if it has an active one;
// with a selection but no active icon it keeps the plain icon.
QString icon_model::shownIcon(const IconText& entry, bool selectionEmpty) {
    if (entry.id == selectionDependentId && !selectionEmpty && !entry.activeIcon.isEmpty()) return entry.activeIcon;
    return entry.icon;
}

bool icon_model::greyLabel(const IconText& entry, bool selectionEmpty) {
    return entry.id == selectionDependentId && selectionEmpty;
}

namespace {
// One entry: the whole area takes the tap; Space (as on every button) and Return press it.
class ToolEntry : public QAbstractButton {
public:
    explicit ToolEntry(QWidget* parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // The icon and the label draw themselves; the entry only shows its focus around them.
        if (!hasFocus()) return;
        QPainter p(this);
        focus_ring::paint(p, QRectF(rect()), 4, AppColors::theme(), focus_ring::kWidth / 2);
    }
    void keyPressEvent(QKeyEvent* e) override {
        // The keypad's Enter carries KeypadModifier, which is masked out so that it presses too.
        // With Ctrl, Shift or Alt held, the key goes to the base class instead.
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
            (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(e);
    }
};

// The room between an entry's edge and its icon and label, where its focus ring is drawn.
constexpr int kEntryRingRoom = 4;
} // namespace

IconModel::IconModel(std::function<void(int)> onTap, QList<IconText> entries, bool selectionEmpty, QWidget* parent)
    : QWidget(parent), onTap_(std::move(onTap)), entries_(std::move(entries)), selectionEmpty_(selectionEmpty) {
    // The row layout must exist before build, which fetches it through layout().
    new QHBoxLayout(this);
    layout()->setContentsMargins(0, 0, 0, 0);
    build();
    connect(&Translator::instance(), &Translator::localeChanged, this, &IconModel::restyle);
}

void IconModel::setSelectionEmpty(bool empty) {
    if (empty == selectionEmpty_) return;
    selectionEmpty_ = empty;
    restyle();
}

// Gives the first widget with that id, so ids must be unique for restyle to reach each entry.
// Entries that were not visible when built give null.
QWidget* IconModel::entryWidget(int id) const {
    for (const auto& [entryId, w] : shown_)
        if (entryId == id) return w;
    return nullptr;
}

void IconModel::build() {
    auto* row = static_cast<QHBoxLayout*>(layout());
    bool first = true;
    for (const auto& entry : entries_) {
        if (!entry.visible) continue;
        // A stretch goes only between entries, so the free width is shared among the gaps while
        // the fixed spacing keeps a minimum distance.
        if (!first) row->addStretch(1);
        first = false;
        QWidget* child = buildChild(entry);
        shown_.append({entry.id, child});
        row->addWidget(child);
        row->addSpacing(30);
    }
    // The children come out of buildChild without text or pictures; this first pass fills them in.
    restyle();
}

void IconModel::restyle() {
    for (const IconText& entry : entries_) {
        QWidget* child = entryWidget(entry.id);
        if (!child) continue;
        // An entry built without an icon has no such label, so a missing image is normal here,
        // while buildChild gives each entry a text label.
        if (auto* image = child->findChild<QLabel*>(QStringLiteral("toolIcon"))) {
            const QString icon = icon_model::shownIcon(entry, selectionEmpty_);
            // Records the shown icon's name on the label, since the pixmap itself does not carry
            // it.
            image->setProperty("iconName", icon);
            image->setPixmap(svg_icon::pixmap(icon, image->size()));
        }
        const TextStyle& style = icon_model::greyLabel(entry, selectionEmpty_) ? AppTextStyle::setDescStyle()
                                                                               : AppTextStyle::setColorStyle();
        auto* label = child->findChild<QLabel*>(QStringLiteral("toolLabel"));
        label->setText(molv::tr(entry.label));
        label->setFont(app_style::font(style));
        app_style::setTextColor(label, style.color);
    }
}

QWidget* IconModel::buildChild(const IconText& entry) {
    // The id is copied so that the click handler does not hold a reference to the entry.
    const int id = entry.id;
    auto* child = new ToolEntry(this);
    connect(child, &QAbstractButton::clicked, this, [this, id] {
        if (onTap_) onTap_(id);
    });
    auto* column = new QVBoxLayout(child);
    // Keeps the icon and label clear of the edge, where paintEvent draws the focus ring.
    column->setContentsMargins(kEntryRingRoom, kEntryRingRoom, kEntryRingRoom, kEntryRingRoom);
    column->setSpacing(5);
    // Decided by the plain icon alone: an entry with only an active icon gets no image.
    if (!entry.icon.isEmpty()) {
        // The icon follows the window's scale but never drops below 16 pixels: a scaled 12.4 still
        // gives 16.
        const int side = std::max(16, qRound(sw(50)));
        auto* image = new QLabel(child);
        image->setObjectName(QStringLiteral("toolIcon"));
        image->setFixedSize(side, side);
        column->addWidget(image, 0, Qt::AlignHCenter);
    }
    auto* label = new QLabel(child);
    label->setObjectName(QStringLiteral("toolLabel"));
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label, 0, Qt::AlignHCenter);
    return child;
}

} // namespace molv
