#pragma once

// sumwick --class: the teacher's own door to the 班级 page. The page opens in a window of its
// own (the teacher's login first) for the server school.ini names; without a sound school.ini
// one window says in one line what is missing, and nothing else opens. Neither way makes a
// game window, asks the parents' gate, takes the game's single-copy lock or reads or writes
// a child's files: this process has no data root at all.

#include <QPointer>
#include <QString>
#include <memory>

class QWidget;

namespace sumwick::app {

class ClassDoor {
public:
    // schoolIni: the file to read; parentsModule: the module that carries the page.
    ClassDoor(QString schoolIni, QString parentsModule);
    ~ClassDoor();

    // Opens the page, or the window with the line; false for the line.
    bool open();
    // What stands in the way, in Chinese; empty once the page is open.
    QString problem() const { return problem_; }
    // The window opened: the page, or the one with the line.
    QWidget *window() const { return window_; }

private:
    void showProblem(const QString &line);

    QString schoolIni_;
    QString parentsModule_;
    QString problem_;
    QPointer<QWidget> window_;
    std::unique_ptr<QWidget> problemWindow_;
};

// The whole run of `sumwick --class`: 0 when the page was open and the teacher closed it, 1
// when only the line could be shown.
int runClassDoor(int argc, char *argv[]);

} // namespace sumwick::app
