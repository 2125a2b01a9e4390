// Copying from the window's tables. What a device sent may be pasted into a spreadsheet, so the
// clipboard gets the cells through the same rule as the CSV files (codec/clipboard_text.h), and
// Qt's own copy of the current cell's bare text never runs.
#pragma once
#include <QString>
#include <functional>

class QAbstractItemView;

// The selected cells of `view` as clipboard text: a rectangle of the rows and the columns that
// hold a selected cell, each in order; a cell in it that is not selected stays empty.
QString SelectedCellsText(const QAbstractItemView& view);

// Puts SelectedCellsText on the clipboard; nothing selected leaves the clipboard as it was.
void CopySelectedCells(const QAbstractItemView& view);

// The copy key (Ctrl+C) on `view` runs `copy` in place of Qt's copy of the current cell, while
// the view has the focus; an editor open in a cell keeps its own copy key.
void SetCopyKey(QAbstractItemView* view, std::function<void()> copy);

// The copy key on `view` copies its selected cells.
void CopyCellsOnCopyKey(QAbstractItemView* view);
