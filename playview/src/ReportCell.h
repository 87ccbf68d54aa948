#pragma once

// One evidence picture on the report dialog's picture page.

#include "PlayViewExport.h"

#include <QString>
#include <QWidget>

class QLabel;
class Report;

class PLAYVIEW_EXPORT ReportCell : public QWidget
{
public:
    explicit ReportCell(QWidget* parent = nullptr);
    ~ReportCell() override;

    void SetOwner(Report* owner);
    void SetPicture(QString file);
    void SetUserId(quint64 userId);
    // True shows the check mark; false leaves it as it is.
    void SetSelected(bool selected);
    // Clears hover and selection, hides the check mark and repaints.
    void Unselect();

    QString Picture() const { return m_strPicture; }
    quint64 UserId() const { return m_userId; }
    bool IsSelected() const { return m_bSelected; }
    bool IsCheckShown() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_pCheck = nullptr;
    QString m_strPicture;
    Report* m_pReport = nullptr;
    bool m_bHover = false;
    bool m_bSelected = false;
    quint64 m_userId = 0;
};
