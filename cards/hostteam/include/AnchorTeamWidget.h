#pragma once

#include "HostTeamExport.h"

#include <QColor>
#include <QIcon>
#include <QString>
#include <QWidget>

#include <memory>

namespace Ui {
class AnchorTeamWidgetClass;
}

// The room panel "后援团" (supporter team): the current anchor's supporters,
// at most 50, in the data layer's order, one row each with a rank (a medal
// for the first three rows, the number from the fourth), the nick name and
// the intimacy with the anchor.
//
// The panel rebuilds itself on the room hub's UpDataUI_GetSupportTeams_signle
// from ShowDataManager's supporter-team list, read under that list's mutex.
// Hovering and clicking a row only recolour it. GUI thread only.
class HOSTTEAM_EXPORT AnchorTeamWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMaxMembers = 50;

    explicit AnchorTeamWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~AnchorTeamWidget() override;

    void InitTableWidget();
    // Inserts a member row at row; the icon is accepted and not shown.
    void InsertItem(int row, QIcon icon, QString nickName, QString intimacy);
    void DeleteItem(int row);
    int GetTableWidgetRowCount();
    // Empties the table and forgets the hovered and clicked rows.
    void ResetAnchorTeam();
    // Sets the row count and rebuilds the rank column.
    void SetContriIndex(int count);
    // Invalid colours are ignored by SetBgColor and SetSelItemColor (which
    // still puts its selection rule in front of the table's style sheet).
    void SetBgColor(QColor color);
    void SetDefItemColor(QColor color);
    void SetSelItemColor(QColor color);
    void SetActItemColor(QColor color);
    // A style sheet file (GBK text); a file that cannot be opened changes nothing.
    void SetStyleSheet(QString path);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private slots:
    void CellEntered(int nRow, int nCol);
    void CellClicked(int nRow, int nCol);
    void AnchorMusic();
    void TeamProgram();
    void UpdateAnchorTeamInfo();

private:
    // Colours both items of a row; a row without both items is skipped.
    void colourRow(int row, const QColor& color);

    std::unique_ptr<Ui::AnchorTeamWidgetClass> ui;
    QColor m_bgColor;
    QColor m_defItemColor;
    QColor m_selItemColor;
    QColor m_actItemColor;
    int m_nEnterRow = -1;
    int m_nClickRow = -1;
};
