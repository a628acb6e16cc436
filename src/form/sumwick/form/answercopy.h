#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QWidget>

class QFrame;
class QLabel;

namespace sumwick::form {

// A fact with its answer on one line, each piece in its own face ("7", "x", "8", "=", "56"),
// on one baseline and centred: the question's numbers and signs as the cards show them.
class FactLine : public QWidget {
    Q_OBJECT
public:
    struct Piece {
        QString text;
        QFont font;
    };
    explicit FactLine(QWidget *parent);
    void setPieces(QList<Piece> pieces, QColor colour);
    const QList<Piece> &pieces() const { return pieces_; }
    // The pieces joined by spaces: "7 x 8 = 56".
    QString text() const;
    // The ink of the pieces as painted, in the widget's coordinates.
    QRect inkRect() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QList<QPointF> origins() const;
    QList<Piece> pieces_;
    QColor colour_;
};

// The fact with its answer, shown for the child to copy the answer into the window's answer
// box. After a miss: on the white of the outcome picture, the line to copy left of the box and
// a wrong copy's hint right of it. A fact brought in new: on a panel over the number cards, as
// the warm-up's, with the box and the submit button where the question has them. Its widgets
// are the window's own children, made when first needed.
class AnswerCopyView {
public:
    enum class Layout { AfterMiss, NewFact };
    explicit AnswerCopyView(QWidget *window) : window_(window) {}
    void show(Layout layout, const QList<FactLine::Piece> &fact, QColor colour,
              const QString &line);
    // A wrong copy: a gentle word beside the box.
    void showHint();
    void hide();

private:
    QWidget *window_;
    QFrame *panel_ = nullptr;
    FactLine *fact_ = nullptr;
    QLabel *line_ = nullptr;
    QLabel *hint_ = nullptr;
};

} // namespace sumwick::form
