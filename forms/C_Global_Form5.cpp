/*
 * Sets up the common frame of the working windows: a fixed default size, the toolbar band and
 * centring on screen. Derived constructors run afterwards and override the title, flags and size.
 */
#include "C_Global_Form5.h"

#include <QFrame>
#include <QShowEvent>

TF_Global_Form5::TF_Global_Form5(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Global_Form5"));
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(398, 210);
    forms::paintWindow(this, Qt::white);
    // Creates ToolBar1, so it must come before anything placed in the band.
    buildToolBand(this);

    Panel_Separator_1 = new QFrame(ToolBar1);
    Panel_Separator_1->setObjectName(QStringLiteral("Panel_Separator_1"));
    Panel_Separator_1->setGeometry(0, 0, 1, 26);
    Panel_Separator_1->setAutoFillBackground(true);
}

void TF_Global_Form5::resizeEvent(QResizeEvent* event)
{
    fitToolBand(width());
    QDialog::resizeEvent(event);
}

void TF_Global_Form5::showEvent(QShowEvent* event)
{
    // Centres on the program's own show only, so a restored window stays where the user left it.
    if (!event->spontaneous())
        forms::centreOnScreen(this);
    QDialog::showEvent(event);
}
