#include "app/widgets/controls/row_keys.h"

#include "app/widgets/controls/app_colors.h"
#include "app/widgets/controls/focus_ring.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>

namespace molv::row_keys {

namespace {

// Lies over the viewport (a child of the view, not of the viewport, which moves its children as it
// scrolls), draws the current row's ring and takes no mouse; it also takes the view's Space and
// keeps the current row through a reload. Events and signals come through while the view is being
// destroyed: what they do then touches only the ring itself and the pointers kept from the start.
class RowKeysRing : public QWidget {
public:
    RowKeysRing(QAbstractItemView* view, std::function<void(int)> onSpace)
        : QWidget(view), view_(view), viewport_(view->viewport()), onSpace_(std::move(onSpace)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        view->installEventFilter(this);
        viewport_->installEventFilter(this);
        const auto redraw = [this] { update(); };
        connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
            if (current.isValid()) kept_ = QPoint(current.column(), current.row());
            update();
        });
        for (QScrollBar* bar : {view->verticalScrollBar(), view->horizontalScrollBar()})
            connect(bar, &QScrollBar::valueChanged, this, redraw);
        QAbstractItemModel* model = view->model();
        connect(model, &QAbstractItemModel::layoutChanged, this, redraw);
        connect(model, &QAbstractItemModel::rowsInserted, this, redraw);
        connect(model, &QAbstractItemModel::rowsRemoved, this, redraw);
        // After the view has taken the reset in (a view's own model is also reset while the view is
        // destroyed, when this ring is still there and the view no longer whole).
        connect(model, &QAbstractItemModel::modelReset, this, [this] {
            QMetaObject::invokeMethod(
                this, [this] { keepPlace(); }, Qt::QueuedConnection);
        });
        place();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Move:
            if (watched == viewport_) place();
            break;
        case QEvent::FocusIn:
        case QEvent::FocusOut: update(); break;
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (watched == viewport_ || (key->key() != Qt::Key_Space && key->key() != Qt::Key_Select) ||
                key->modifiers() != Qt::NoModifier)
                break;
            // Taken here even without an action: the view's own Space would tick a box a second
            // time when its current cell is the box.
            const QModelIndex current = view_->currentIndex();
            if (onSpace_ && current.isValid()) onSpace_(current.row());
            return true;
        }
        default: break;
        }
        return false;
    }
    void paintEvent(QPaintEvent*) override {
        if (!view_->hasFocus() || !view_->currentIndex().isValid()) return;
        const QModelIndex current = view_->currentIndex();
        const QRect row = rowRect(view_, current.row());
        if (row.isEmpty()) return;
        QPainter p(this);
        // A row on a dark ground of its own (the marked name of a list) takes a white ring inside.
        const QVariant ground = current.siblingAtColumn(0).data(Qt::BackgroundRole);
        const QBrush brush = ground.canConvert<QBrush>() ? ground.value<QBrush>() : QBrush();
        if (brush.style() != Qt::NoBrush && brush.color().lightnessF() < 0.5)
            focus_ring::paint(p, QRectF(row), 2, Qt::white, focus_ring::kInset);
        else
            focus_ring::paint(p, QRectF(row), 2, AppColors::theme(), focus_ring::kWidth / 2);
    }

private:
    void place() {
        if (!viewport_) return;
        setGeometry(viewport_->geometry());
        raise();
        update();
    }
    // A reload keeps the focused view's current row at its place, or the last row when fewer are left.
    void keepPlace() {
        QAbstractItemModel* model = view_->model();
        if (!view_->hasFocus() || view_->currentIndex().isValid() || kept_.y() < 0 || model->rowCount() == 0) return;
        const QModelIndex again =
            model->index(std::min(kept_.y(), model->rowCount() - 1), std::min(kept_.x(), model->columnCount() - 1));
        view_->selectionModel()->setCurrentIndex(again, QItemSelectionModel::NoUpdate);
    }

    QAbstractItemView* view_;
    QPointer<QWidget> viewport_;
    std::function<void(int)> onSpace_;
    QPoint kept_{-1, -1};
};

} // namespace

void install(QAbstractItemView* view, std::function<void(int row)> onSpace) {
    view->setFocusPolicy(Qt::StrongFocus);
    view->setTabKeyNavigation(false);
    view->setProperty(kRingedRows, true);
    new RowKeysRing(view, std::move(onSpace));
}

void installTicked(QAbstractItemView* view, int checkColumn) {
    install(view, [view, checkColumn](int row) {
        QAbstractItemModel* model = view->model();
        const QModelIndex box = model->index(row, checkColumn);
        if (!(model->flags(box) & Qt::ItemIsUserCheckable)) return;
        const bool ticked = model->data(box, Qt::CheckStateRole).toInt() == Qt::Checked;
        model->setData(box, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    });
}

QRect rowRect(const QAbstractItemView* view, int row) {
    const QAbstractItemModel* model = view->model();
    if (!model || row < 0 || row >= model->rowCount()) return {};
    const QRect cell = view->visualRect(model->index(row, 0));
    if (cell.isEmpty()) return {};
    return QRect(0, cell.top(), view->viewport()->width(), cell.height());
}

} // namespace molv::row_keys
