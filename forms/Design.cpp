/*
 * Gives the module's windows their common look: colours, font, flat buttons and a white band laid
 * out at fixed pixel positions. A window calls buildToolBand once, which creates the frames and
 * fits them to the current width. Later width changes go through fitToolBand, which needs those
 * frames to exist.
 */
#include "Design.h"

#include <QFont>
#include <QFrame>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QToolButton>
#include <QWidget>

namespace forms {

namespace {

constexpr int kBandHeight = 37;
constexpr int kTopMargin = 5;
constexpr int kToolBarHeight = 30;
constexpr int kBevelHeight = 3;
constexpr int kButtonHeight = 26;
const QColor kNavy(0, 0, 128);

QFrame* whitePanel(QWidget* parent)
{
    auto* panel = new QFrame(parent);
    // A child widget fills no background by default; without this the white set below would not
    // show.
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::white);
    panel->setPalette(palette);
    return panel;
}

}  // namespace

void ToolBand::buildToolBand(QWidget* window)
{
    Panel_ToolBar = whitePanel(window);
    Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    Panel_TopToolBar = whitePanel(Panel_ToolBar);
    Panel_TopToolBar->setObjectName(QStringLiteral("Panel_TopToolBar"));
    ToolBar1 = whitePanel(Panel_ToolBar);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    Bevel_Panel = new QFrame(Panel_ToolBar);
    Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    Bevel_Panel->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    fitToolBand(window->width());
}

void ToolBand::fitToolBand(int width)
{
    Panel_ToolBar->setGeometry(0, 0, width, kBandHeight);
    Panel_TopToolBar->setGeometry(0, 0, width, kTopMargin);
    ToolBar1->setGeometry(0, kTopMargin, width, kToolBarHeight);
    // The rule takes the last 3 pixels, 34 to 37, while ToolBar1 spans 5 to 35. In the shared
    // pixel row the rule shows, because it was created last and lies on top.
    Bevel_Panel->setGeometry(0, kBandHeight - kBevelHeight, width, kBevelHeight);
}

QFont designFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    return font;
}

QToolButton* createSpeedButton(QWidget* toolBar, const QString& caption, const QString& hint, int left,
                               int width)
{
    auto* button = new QToolButton(toolBar);
    button->setGeometry(left, 0, width, kButtonHeight);
    button->setText(caption);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    // A click therefore leaves the focus in the edited field, whose exit handling does not run by
    // itself; TF_Print_Form::chamaFilho asks for it explicitly.
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    QFont font = designFont();
    font.setBold(true);
    button->setFont(font);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, kNavy);
    button->setPalette(palette);
    return button;
}

void paintWindow(QWidget* window, const QColor& textColour)
{
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    palette.setColor(QPalette::WindowText, textColour);
    window->setPalette(palette);
    window->setFont(designFont());
}

void centreOnScreen(QWidget* window)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame is used because move() places a top-level window by its frame. With an available
    // area 1920 wide from 0 and a frame 467 wide, the left edge lands at 959 - 233 = 726.
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

}  // namespace forms
