// The window's seventh page, "Gateway", built the first time it is shown.
#include "app/form.h"
#include "app/gateway/gateway_page.h"
#include "app/widgets/lazy_page.h"

void TForm1::buildGatewayTab() {
  gatewayTab_ = new LazyPage([this] {
    Gateway = new GatewayPage(*this);
    Gateway->showError = [this](const QString& text) { messages_.showError(text); };
    return Gateway;
  });
  gatewayTab_->setObjectName(QStringLiteral("GatewayTab"));
  PageControl1->addTab(gatewayTab_, QStringLiteral("Gateway"));
}

GatewayPage* TForm1::EnsureGatewayPage() {
  gatewayTab_->content();
  return Gateway;
}
