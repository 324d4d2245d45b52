// The till's right-hand keyboard: 28 keys in 7 rows of 4, each on the face its model builds.
#pragma once
#include "app/home/keyboard_component.h"

#include <QWidget>

namespace molv {

class BoardGridView : public QWidget {
    Q_OBJECT
public:
    // Place it below the till page: the keys act on the page's state.
    explicit BoardGridView(QWidget* parent);

    static constexpr int columns = 4;
    // The face of the key at this index of homeKeyboardComponents().
    KeyFace* face(int index) const { return faces_.value(index); }
    KeyFace* faceOf(const QString& title) const;

private:
    void keyOnTap(const KeyboardComponent& key);
    void runFunction(HomePluSettingType type);

    QList<KeyFace*> faces_;
};

// The content of a key: its title (black on text-input keys, white on the others) and, below
// it, its subtitle in white.
QWidget* keyContent(const KeyboardComponent& key);

} // namespace molv
