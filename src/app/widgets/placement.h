// Small builders for the window's controls: each control gets its name as objectName and an
// absolute place inside its parent (left, top, width, height), as the window was drawn.
#pragma once
#include <QCheckBox>
#include <QColor>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QStringList>
#include <QWidget>
#include <span>
#include <string_view>

#include "app/widgets/vcl_combo_box.h"
#include "app/widgets/vcl_group_box.h"

namespace layout {

constexpr int kEditHeight = 21;
constexpr int kButtonHeight = 25;
// A caption label beside a 21-pixel control sits this much lower than the control.
constexpr int kLabelDrop = 4;

template <class W>
W* Named(W* widget, const char* name, int x, int y, int width, int height) {
  if (name) widget->setObjectName(QString::fromLatin1(name));
  widget->setGeometry(x, y, width, height);
  return widget;
}

// A label sized to its caption, like an auto-sized label.
inline QLabel* Label(QWidget* parent, const QString& text, int x, int y,
                     const char* name = nullptr) {
  auto* label = new QLabel(text, parent);
  if (name) label->setObjectName(QString::fromLatin1(name));
  label->move(x, y);
  label->adjustSize();
  return label;
}

// A label of fixed size, for captions that the program rewrites.
inline QLabel* FixedLabel(QWidget* parent, const char* name, const QString& text, int x, int y,
                          int width, int height) {
  return Named(new QLabel(text, parent), name, x, y, width, height);
}

inline void Colour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(role, colour);
  widget->setPalette(palette);
  if (role == QPalette::Window) widget->setAutoFillBackground(true);
}

inline QPushButton* Button(QWidget* parent, const char* name, const QString& text, int x, int y,
                           int width, int height = kButtonHeight) {
  return Named(new QPushButton(text, parent), name, x, y, width, height);
}

inline QLineEdit* Edit(QWidget* parent, const char* name, const QString& text, int x, int y,
                       int width, int height = kEditHeight) {
  return Named(new QLineEdit(text, parent), name, x, y, width, height);
}

inline QGroupBox* Group(QWidget* parent, const char* name, const QString& title, int x, int y,
                        int width, int height) {
  return Named(new VclGroupBox(title, parent), name, x, y, width, height);
}

inline QCheckBox* Check(QWidget* parent, const char* name, const QString& text, int x, int y,
                        int width, int height) {
  return Named(new QCheckBox(text, parent), name, x, y, width, height);
}

// A combo with its items and nothing selected; the caller sets the default.
inline VclComboBox* Combo(QWidget* parent, const char* name, const QStringList& items, int x, int y,
                          int width, bool editable = true) {
  auto* combo = Named(new VclComboBox(parent, editable), name, x, y, width, kEditHeight);
  combo->addItems(items);
  combo->SetItemIndex(-1);  // Qt selects the first item added
  return combo;
}

// The items of one of the gateway's lists.
inline QStringList Items(std::span<const std::string_view> names) {
  QStringList items;
  for (std::string_view name : names) {
    items << QString::fromLatin1(name.data(), qsizetype(name.size()));
  }
  return items;
}
inline QStringList Items(std::span<const int> numbers) {
  QStringList items;
  for (int n : numbers) items << QString::number(n);
  return items;
}

// "first" .. "last" as decimal texts.
inline QStringList Numbers(int first, int last) {
  QStringList items;
  for (int n = first; n <= last; ++n) items << QString::number(n);
  return items;
}

}  // namespace layout
