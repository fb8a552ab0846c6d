/*
 * A card that asks for screen recording permission. It shows a title, an explanation, a muted
 * instruction and two buttons: one sends a permission request intent to the model and the other
 * opens the system settings. The card stores no model state of its own; only the two buttons are
 * kept as members.
 */
#include "zoriva/widgets/PermissionCard.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "zoriva/ui/PermissionWords.hpp"
#include "zoriva/widgets/QtText.hpp"
#include "zoriva/widgets/ZRDesign.hpp"
#include "zoriva/widgets/ZRType.hpp"

namespace zoriva {

namespace {

QLabel* paragraph(std::string_view text, QWidget* parent) {
    auto* label = new QLabel(qt(text), parent);
    label->setWordWrap(true);
    return label;
}

}  // namespace

PermissionCard::PermissionCard(StageModel& model, QWidget* parent)
    : QWidget(parent),
      m_allow(new QPushButton(qt(PermissionWords::allowButton), this)),
      m_settings(new QPushButton(qt(PermissionWords::settingsButton), this)) {
    auto* title = new QLabel(qt(PermissionWords::cardTitle), this);
    title->setFont(ZRType::headline(font()));
    auto* instruction = paragraph(PermissionWords::cardInstruction, this);
    // The PlaceholderText role gives the instruction a muted colour, setting it apart from the
    // explanation.
    instruction->setForegroundRole(QPalette::PlaceholderText);
    // Makes Allow the default action over opening settings.
    m_allow->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(ZRDesign::spacing);
    buttons->addWidget(m_allow);
    buttons->addWidget(m_settings);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ZRDesign::spacing);
    column->addWidget(title);
    column->addWidget(paragraph(PermissionWords::cardExplanation, this));
    column->addWidget(instruction);
    column->addLayout(buttons);

    // The lambdas keep a reference to the model after construction, so the model must outlive the
    // card.
    connect(m_allow, &QPushButton::clicked, this, [&model] { model.send(intent::RequestScreenRecordingPermission{}); });
    connect(m_settings, &QPushButton::clicked, this, [&model] { model.send(intent::OpenScreenRecordingSettings{}); });
}

}  // namespace zoriva
