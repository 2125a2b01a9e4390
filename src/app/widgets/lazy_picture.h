// A picture label that decodes its image the first time it is shown: the wiring diagrams sit on
// pages most sessions never open, and decoding them at start-up cost time and memory.
#pragma once
#include <QLabel>
#include <QString>

class LazyPicture : public QLabel {
 public:
  LazyPicture(const QString& resource, QWidget* parent);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QString resource_;  // emptied once decoded
};
