/*
 * Gives the panel tests a recorder for the font and cell callbacks and a way to find the panel a
 * facade has created. The callbacks are static and get their recorder back from the context
 * pointer, so the recorder must outlive the facade it was passed to.
 */
#pragma once

#include "FontFunList.h"
#include "GridWidgetPara.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QStringList>
#include <QWidget>

#include <vector>

// Collects what the font callbacks and the cell callback report.
struct FontRecorder
{
    std::vector<QFont> fonts;
    std::vector<QColor> colors;
    std::vector<bool> bolds;
    QStringList sizes;
    std::vector<bool> italics;
    std::vector<bool> underlines;
    QStringList pictures;
    std::vector<void*> contexts;

    // Notes the context on each call, so the length of contexts is the total number of reports of
    // any kind.
    static FontRecorder* self(void* context)
    {
        auto* recorder = static_cast<FontRecorder*>(context);
        recorder->contexts.push_back(context);
        return recorder;
    }
    static void font(QFont f, void* c) { self(c)->fonts.push_back(f); }
    static void color(QColor v, void* c) { self(c)->colors.push_back(v); }
    static void bold(bool on, void* c) { self(c)->bolds.push_back(on); }
    static void size(QString s, void* c) { self(c)->sizes.append(s); }
    static void italic(bool on, void* c) { self(c)->italics.push_back(on); }
    static void underline(bool on, void* c) { self(c)->underlines.push_back(on); }
    static void cell(QString path, void* c) { self(c)->pictures.append(path); }

    static FontFunList funs()
    {
        // The order must match the members of FontFunList. Bold, italic and underline have the
        // same signature, so swapping them would still compile.
        return FontFunList{&font, &color, &bold, &size, &italic, &underline};
    }
    static GridWidgetPara chatInputGrid()
    {
        GridWidgetPara para;
        para.rowCount = 5;
        para.columnCount = 12;
        para.cellSize = 37;
        para.cellFun = &cell;
        return para;
    }
};

// The top-level widget of a class that is not in the given list: the panel
// that a facade created since the list was taken.
inline QWidget* newTopLevel(const QWidgetList& before, const char* className)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // inherits goes by the class name in the meta-object and also accepts derived classes.
        if (!before.contains(w) && w->inherits(className)) {
            return w;
        }
    }
    // Null means that no new widget of this class was found, so callers check before use.
    return nullptr;
}
