#pragma once

// Who is playing: with two or more children the program opens here. Each child's picture,
// big, with the name under it; a click on it, or the digit key N, picks the N-th child.
// The same fixed size and white ground as the game window, so the game takes its place.

#include "sumwick/storage/children.h"

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QWidget>

namespace sumwick::form {

class Picker : public QWidget {
    Q_OBJECT
public:
    explicit Picker(QList<storage::Child> children, QWidget *parent = nullptr);

    const QList<storage::Child> &children() const { return children_; }
    // A class's roster changed while the picker shows it.
    void setChildren(QList<storage::Child> children);
    // The line shown while there is nobody to pick (a class whose roster has not come yet).
    void setEmptyLine(const QString &line);
    // Where the index-th child's picture and name are, in the widget's coordinates.
    QRect tileRect(qsizetype index) const;
    // The picture of a child, at size pixels (sharp on high-DPI screens).
    static QPixmap childPicture(int picture, int size);
    // The name of a child's picture, for preloadPictures().
    static QString pictureName(int picture);

signals:
    void picked(int number); // the child's number in the family
    void firstFramePainted();

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void layoutTiles();

    QList<storage::Child> children_;
    QList<QRect> tiles_;
    // The children's pictures at the tiles' size, made once: a paint only draws them.
    QHash<int, QPixmap> pictures_;
    int pictureSize_ = 160;
    int nameHeight_ = 40;
    int namePixels_ = 24;
    QString emptyLine_;
    bool painted_ = false;
};

// The chosen child's picture and name, small, in the bottom right corner of the game window;
// a click on it asks to go back to the picker.
class ChildBadge : public QWidget {
    Q_OBJECT
public:
    ChildBadge(const storage::Child &child, QWidget *parent);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    storage::Child child_;
    QPixmap picture_;
};

} // namespace sumwick::form
