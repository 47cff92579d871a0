#pragma once

#include "Design.h"

#include <QDialog>

class QFrame;

// The visual base of the module's working windows: the white toolbar band on a
// button-face window. It has no behaviour of its own and is never shown by itself.
class TF_Global_Form5 : public QDialog, public forms::ToolBand {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget* parent = nullptr);

    QFrame* Panel_Separator_1 = nullptr;  // at the left edge of ToolBar1

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
};
