#pragma once

#include <QString>

class QColor;
class QFont;
class QFrame;
class QToolButton;
class QWidget;

namespace forms {

// The white toolbar band at the top of the module's windows. Windows that carry it
// derive from this and call buildToolBand in their constructor and fitToolBand whenever
// their width changes (the band spans the window).
struct ToolBand {
    QFrame* Panel_ToolBar = nullptr;     // height 37, white
    QFrame* Panel_TopToolBar = nullptr;  // the 5-pixel margin above the buttons
    QFrame* ToolBar1 = nullptr;          // holds the buttons, at top 5, height 30
    QFrame* Bevel_Panel = nullptr;       // the rule under the band

protected:
    void buildToolBand(QWidget* window);
    void fitToolBand(int width);
};

// "MS Sans Serif" of 8 points, or the sans font the system maps it to.
QFont designFont();

// A flat button of the band that never takes the focus, with a bold navy caption
// ('&' marks its Alt key) and a hint, placed at left in ToolBar1 of the band.
QToolButton* createSpeedButton(QWidget* toolBar, const QString& caption, const QString& hint, int left,
                               int width);

// The button-face background with the given text colour.
void paintWindow(QWidget* window, const QColor& textColour);

void centreOnScreen(QWidget* window);

}  // namespace forms
