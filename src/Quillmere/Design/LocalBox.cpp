#include "Design/LocalBox.h"

void LocalBox::setValue(const QVariant& value)
{
    // Compare type as well as value, so that 0 becoming false still counts as a change.
    if (m_value.metaType() == value.metaType() && m_value == value)
        return;
    m_value = value;
    emit valueChanged();
}
