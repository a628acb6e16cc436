#pragma once

// The places of the question and outcome screens and of the widgets beside the window, in
// twips: the window's design, in one place.

#include <QPoint>
#include <QSize>

namespace sumwick::form::place {

constexpr int operandTop = 2500;
constexpr int signTop = 2260;
constexpr int operandLeft2[2] = {5180, 8200};
constexpr int signLeft2[1] = {7160};
constexpr int operandLeft3[3] = {3700, 6700, 9700};
constexpr int signLeft3[2] = {5760, 8760};
constexpr QPoint answerBox{6300, 5000}; // also where a blank question's "= N" stands
constexpr int answerBoxAway = 7800;     // its top once the outcome shows
constexpr QSize answerBoxSize{2535, 855};
constexpr QPoint submit{9280, 4940};
// The outcome picture and its two buttons: left, then top shown and top parked.
constexpr int resultTipLeft = 3500, resultTipTop = 380, resultTipAway = 8380;
constexpr int nextLeft = 4500, viewLeft = 7900, buttonsTop = 5500, buttonsAway = 8500;
// 智能练习's day light: its centre and top, on the grass below the cards; the text of a goal
// reached below it, on the white of the outcome picture above its buttons.
constexpr int dayLightCentre = 7600, dayLightTop = 4080, dayLightOutcomeTop = 4440;
constexpr int goalTextTop = 4770, goalTextWidth = 8145, goalTextHeight = 600;
// The warm-up's panel, over the number cards.
constexpr int warmUpLeft = 4200, warmUpTop = 1500, warmUpWidth = 6900, warmUpHeight = 2520;
// The fact with its answer to copy. After a miss, on the white of the outcome picture: the fact
// below the day light, the answer box under it, the line to copy on its left, a wrong copy's
// hint on its right (the outcome's buttons are parked meanwhile). A fact brought in new: on a
// panel where the warm-up's is, its line, the fact and the hint one above the other.
constexpr int copyFactLeft = 3600, copyFactTop = 4770, copyFactWidth = 7950, copyFactHeight = 750;
constexpr QPoint copyBox{6375, 5640};
constexpr int copyLineLeft = 3600, copyLineWidth = 2700;
constexpr int copyHintLeft = 9000, copyHintWidth = 2550;
constexpr int copyPanelMargin = 150, copyPanelLine = 480;
// A practice set's round summary, over the cards and the outcome.
constexpr int summaryLeft = 3600, summaryTop = 600, summaryWidth = 7800, summaryHeight = 5700;

} // namespace sumwick::form::place
