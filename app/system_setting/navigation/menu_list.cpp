/*
 * Draws the settings menu column and turns taps and keys on its rows into page changes. Rows are
 * not updated in place: a rebuild discards them and makes new ones from the entries, the current
 * index and the logged-in user, so the index has to be set before the rebuild. A tap travels from
 * the row through tapTab to MenuList, which stores the index, calls its own callback and rebuilds.
 * A new picture, a change of language and a resized window lead to the same rebuild.
 */
#include "app/system_setting/navigation/menu_list.h"

#include "app/authentication/current_user.h"
#include "app/system_setting/navigation/log_out.h"
#include "app/tool/console.h"
#include "app/widgets/controls/app_colors.h"
#include "app/widgets/controls/app_style.h"
#include "app/widgets/controls/app_text_style.h"
#include "app/widgets/controls/ins_button.h"
#include "app/widgets/controls/plain_text.h"
#include "app/widgets/controls/svg_icon.h"
#include "app/widgets/controls/tap_area.h"
#include "platform/core/translator.h"
#include "platform/ui/asset_path.h"
#include "platform/ui/screen_scale.h"

#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace molv {
namespace {

constexpr double kPictureSize = 80;

QLabel* textLabel(const QString& text, const TextStyle& style, QWidget* parent) {
    // The operator's name is data, not markup.
    QLabel* label = plain_text::label(text, parent);
    // A long role ("Главный администратор") wraps inside the column instead of being cut.
    label->setWordWrap(true);
    label->setFont(app_style::font(style));
    app_style::setTextColor(label, style.color);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// The chosen picture clipped to an oval. One larger than the default picture's box is scaled down
// into it: at its own size it would break the column.
QPixmap ovalPicture(const QString& path) {
    QImageReader reader(path);
    QImage image = reader.read();
    if (image.isNull()) return {};
    const QSize box(int(sw(kPictureSize)), int(sw(kPictureSize)));
    // With a box of 80 pixels a picture of 400 by 200 becomes 80 by 40, and the clip is then an
    // oval of that shape, not a circle. One of 60 by 40 keeps its size; nothing is enlarged.
    if (image.width() > box.width() || image.height() > box.height())
        image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPixmap out(image.size());
    // A new pixmap starts with undefined content, and the clip leaves the corners unpainted, so
    // they have to be made transparent first.
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath oval;
    oval.addEllipse(QRectF(QPointF(0, 0), QSizeF(image.size())));
    p.setClipPath(oval);
    p.drawImage(0, 0, image);
    return out;
}

} // namespace

// The entries are kept as a plain pointer and not copied: the list must outlive the column, and a
// list refilled in place shows at the next rebuild.
RightNavBar::RightNavBar(const QList<MenuMap>* entries, std::function<void(int)> onTap, int currentIndex,
                         QWidget* parent)
    : QWidget(parent), entries_(entries), onTap_(std::move(onTap)), currentIndex_(currentIndex),
      state_(new RightNavBarState(this)) {
    setObjectName(QStringLiteral("rightNavBar"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The rows take the keyboard themselves; the area only follows the focused one into view.
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    rowsHolder_ = new QWidget;
    rowsLayout_ = new QVBoxLayout(rowsHolder_);
    scroll_->setWidget(rowsHolder_);
    outer->addWidget(scroll_);
    connect(state_, &RightNavBarState::pictureChanged, this, &RightNavBar::rebuild);
    connect(&Translator::instance(), &Translator::localeChanged, this, &RightNavBar::rebuild);
    rebuild();
}

void RightNavBar::rebuild() {
    // The keyboard stays on the row of the same entry when it was on one, and follows the current
    // row when another page was opened: it never stays behind on a page no longer shown.
    int focused = -1;
    for (const auto& [index, row] : rows_)
        if (row && row->hasFocus()) focused = index;
    // If row 3 has the focus and was current at the last build, and the index is now 5, the focus
    // goes to 5. After a mere change of picture or language both indices are equal and the focus
    // stays on its entry.
    if (focused >= 0 && builtIndex_ >= 0 && builtIndex_ != currentIndex_) focused = currentIndex_;
    builtIndex_ = currentIndex_;
    // Hidden at once: until the loop deletes them, the old rows would be drawn under the new ones.
    for (auto& [index, row] : rows_)
        if (row) {
            row->hide();
            // Deletion is deferred because a rebuild can start inside the tapped signal of one of
            // these rows, by way of tapTab; deleted on the spot, the row would vanish while its
            // own signal is still being delivered.
            row->deleteLater();
        }
    rows_.clear();
    while (QLayoutItem* item = rowsLayout_->takeAt(0)) delete item;
    // Set at each build and not once in the constructor, because sw() and sh() follow the window's
    // scale.
    rowsLayout_->setContentsMargins(int(sw(30)), int(sh(30)), 0, 0);
    rowsLayout_->setSpacing(int(sh(12)));
    for (int position = 0; position < entries_->size(); ++position) rowsLayout_->addWidget(buildChild(position));
    // Takes up the spare height so that a short menu stays at the top. It is a layout item like
    // the others and is taken out by the loop above at the next build.
    rowsLayout_->addStretch();
    // Without a focused row the index is -1 and row() finds nothing. The entry may also have left
    // the menu, or its row may no longer take the focus.
    if (QWidget* again = row(focused); again && again->focusPolicy() != Qt::NoFocus) {
        // A child added to a visible parent stays hidden until the layout gets round to showing
        // it; shown here, it can take the focus at once.
        again->show();
        again->setFocus(Qt::OtherFocusReason);
    }
}

// Besides making the row it records it in rows_, so it belongs inside a rebuild, which clears that
// list first. Called on its own for an entry already drawn, it would add a second record, and
// row() would go on returning the first.
QWidget* RightNavBar::buildChild(int position) {
    const MenuMap& entry = entries_->at(position);
    const bool current = entry.index == currentIndex_;
    const auto& user = currentUser();
    auto* row = new TapArea;
    // The name is also the selector of the style sheet below, which keeps the white background on
    // the row itself and off the labels inside it.
    row->setObjectName(QStringLiteral("menuRow_") + entry.key);
    row->setAttribute(Qt::WA_StyledBackground);
    row->setProperty("current", current);
    auto* line = new QHBoxLayout(row);
    const bool userRow = entry.key == QLatin1String("user");
    const int radius = int(sw(userRow ? 35 : 25));
    if (current)
        row->setStyleSheet(
            QStringLiteral("#%1 { background: white; border-top-left-radius: %2px; border-bottom-left-radius: %2px; }")
                .arg(row->objectName())
                .arg(radius));
    if (userRow) {
        line->setContentsMargins(int(sw(20)), int(sh(14)), int(sw(20)), int(sh(14)));
        line->addWidget(buildImageContainer());
        auto* texts = new QVBoxLayout;
        texts->addWidget(textLabel(CurrentUser::userName().value_or(QString()),
                                   current ? AppTextStyle::setActiveUserStyle() : AppTextStyle::setUserStyle(), row));
        texts->addWidget(textLabel(molv::tr(nav_bar::roleKey(user)),
                                   current ? AppTextStyle::setActiveBtnStyle() : AppTextStyle::setBtnStyle(), row));
        line->addLayout(texts, 1);
    } else {
        line->setContentsMargins(int(sw(30)), int(sh(16)), int(sw(20)), int(sh(16)));
        auto* icon = new QLabel(row);
        const QSize iconSize(int(sw(35)), int(sw(35)));
        icon->setPixmap(svg_icon::pixmap(current ? entry.activeIcon : entry.icon, iconSize));
        icon->setFixedSize(iconSize);
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(icon);
        line->addSpacing(int(sw(16)));
        const TextStyle style{current ? AppColors::theme() : QColor::fromRgba(0xFF86C7FFu), 26, current ? 700 : 500};
        line->addWidget(textLabel(molv::tr(entry.key), style, row), 1);
    }
    // A type-2 user's own row gets no tap, focus or key handling here, yet the picture in it still
    // answers, since it has its own connection.
    if (nav_bar::rowTappable(entry.key, user)) {
        row->setCursor(Qt::PointingHandCursor);
        // Copied out because the lambda lives as long as the row, while the list behind the entry
        // reference may be refilled before that.
        const int index = entry.index;
        connect(row, &TapArea::tapped, this, [this, index] { tapTab(index); });
        // Tab stops at the current row only; the arrows lead to the others.
        row->setFocusPolicy(current ? Qt::StrongFocus : Qt::ClickFocus);
        // On the white of the current row the theme's colour, on the column's blue white.
        row->setFocusRing(current ? AppColors::theme() : QColor(Qt::white), radius);
        row->installEventFilter(this);
    }
    // Rows that take no tap are recorded too, so that row() and isMarked() find them.
    rows_.append({entry.index, row});
    return row;
}

// The path is read again at each build, which is how a newly stored picture appears after
// pictureChanged. The label lets the mouse through, so a click on the image reaches the tap area
// around it.
QWidget* RightNavBar::buildImageContainer() {
    const QString path = state_->readAvatar();
    auto* picture = new TapArea;
    picture->setObjectName(QStringLiteral("headPortrait"));
    picture->setToolTip(molv::tr(QStringLiteral("changeHeadPortrait")));
    picture->setCursor(Qt::WhatsThisCursor);
    auto* layout = new QVBoxLayout(picture);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* image = new QLabel(picture);
    image->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPixmap shown;
    if (!path.isEmpty()) {
        console::print(QStringLiteral("没默认图片"));
        shown = ovalPicture(path);
    } else {
        console::print(QStringLiteral("有默认图片"));
    }
    // A file that cannot be decoded, or has gone, shows the default picture.
    if (shown.isNull())
        shown = svg_icon::pixmap(QStringLiteral("assets/svg/user.svg"),
                                 QSize(int(sw(kPictureSize)), int(sw(kPictureSize))));
    image->setPixmap(shown);
    layout->addWidget(image);
    // The box keeps its full size around a smaller picture too, so the texts beside it do not
    // move.
    picture->setFixedSize(int(sw(kPictureSize)), int(sw(kPictureSize)));
    connect(picture, &TapArea::tapped, state_, &RightNavBarState::tapPicture);
    picture_ = picture;
    return picture;
}

// Does not set the index itself: the mark moves because the callback from MenuList does so.
// Without such a callback the rebuild draws the same row as current again.
void RightNavBar::tapTab(int index) {
    if (onTap_) onTap_(index);
    rebuild();
}

QWidget* RightNavBar::rowAfter(const QWidget* from, int key) const {
    QList<QWidget*> stops;
    for (const auto& [index, row] : rows_)
        if (row && row->focusPolicy() != Qt::NoFocus) stops << row.data();
    if (stops.isEmpty()) return nullptr;
    if (key == Qt::Key_Home) return stops.first();
    if (key == Qt::Key_End) return stops.last();
    // Among four stops, Down from the last gives 4 and Up from the first gives -1; both end in
    // null, so there is no wrapping round. A row that is not a stop has position -1, and without
    // the check on it Down would jump to the first row.
    const qsizetype at = stops.indexOf(from);
    const qsizetype next = key == Qt::Key_Up ? at - 1 : at + 1;
    return at < 0 || next < 0 || next >= stops.size() ? nullptr : stops[next];
}

bool RightNavBar::eventFilter(QObject* watched, QEvent* event) {
    auto* row = qobject_cast<QWidget*>(watched);
    if (row && event->type() == QEvent::FocusIn) scroll_->ensureWidgetVisible(row, 0, 0);
    if (row && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Arrow keys can carry the keypad modifier, on macOS for example, so it is masked out.
        // Shift or Ctrl with an arrow is not handled here.
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (plain && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down || key->key() == Qt::Key_Home ||
                      key->key() == Qt::Key_End)) {
            if (QWidget* next = rowAfter(row, key->key())) next->setFocus(Qt::OtherFocusReason);
            // Consumed even when there is no next row; otherwise the key would pass up to the
            // scroll area and scroll the column.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QWidget* RightNavBar::row(int index) const {
    for (const auto& [i, row] : rows_)
        if (i == index && row) return row;
    return nullptr;
}

// Tells what was drawn, not what is set: after setCurrentIndex the old row stays marked until the
// next rebuild.
bool RightNavBar::isMarked(int index) const {
    const QWidget* r = row(index);
    return r && r->property("current").toBool();
}

MenuList::MenuList(int currentIndex, const QList<MenuMap>* entries, std::function<void(int)> onTap, QWidget* parent)
    : QWidget(parent), currentIndex_(currentIndex), onTap_(std::move(onTap)) {
    setObjectName(QStringLiteral("menuList"));
    setAttribute(Qt::WA_StyledBackground);
    column_ = new QVBoxLayout(this);
    navBar_ = new RightNavBar(
        entries, [this](int index) { onTapNav(index); }, currentIndex_, this);
    column_->addWidget(navBar_, 1);
    applyScale();
    // The column's sizes follow the window at once, not at the next tap.
    connect(&ScreenScale::instance(), &ScreenScale::resized, this, [this] {
        applyScale();
        rebuild();
    });
}

// The button gets its sizes through its options when it is made, so a new scale needs a new
// button. On the first call the pointer is null and the delete does nothing. The button is
// appended to the column, so the rows' widget must already be in it, as the constructor sees to.
void MenuList::applyScale() {
    setStyleSheet(QStringLiteral("#menuList { background: #2A62A5; border-radius: %1px; }").arg(int(sw(25))));
    setFixedWidth(int(sw(460)));
    column_->setContentsMargins(0, 0, 0, int(sh(10)));
    delete exit_;
    exit_ = new InsButton(InsButtonOptions{QStringLiteral("exit"), AppColors::theme(), Qt::white, ssp(25), sw(380),
                                           sh(65), true, [this] { log_out::logOut(this); }, true},
                          this);
    exit_->setObjectName(QStringLiteral("exitButton"));
    column_->addWidget(exit_, 0, Qt::AlignHCenter);
}

// Stores the index in both widgets without redrawing; rebuild() makes it visible.
void MenuList::setCurrentIndex(int index) {
    currentIndex_ = index;
    navBar_->setCurrentIndex(index);
}

// The index is set before the callback, so code called from there already reads the new one. The
// rebuild comes last and picks up whatever the callback changed in the entries.
void MenuList::onTapNav(int index) {
    setCurrentIndex(index);
    if (onTap_) onTap_(index);
    rebuild();
}

void MenuList::rebuild() {
    navBar_->setCurrentIndex(currentIndex_);
    navBar_->rebuild();
}

} // namespace molv
