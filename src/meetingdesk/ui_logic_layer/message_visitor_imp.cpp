#include "ui_logic_layer/message_visitor_imp.h"

AbsMessageVisitor::~AbsMessageVisitor() {
    delete m_pNext;
    m_pNext = nullptr;
}

void AbsMessageVisitor::Visit(IMessageArgs* record) {
    if (record == nullptr) return;
    if (record->GetId() == m_nMessageId) {
        OnAction(record);
        return;
    }
    if (m_pNext != nullptr) m_pNext->Visit(record);
}

IMessageArgsVisitor* AbsMessageVisitor::SetNext(IMessageArgsVisitor* next) {
    m_pNext = next;
    return next;
}

IMessageArgsVisitor* BuildMessageVisitorChain(ConfUIModelMediator* mediator) {
    IMessageArgsVisitor* head = nullptr;
    IMessageArgsVisitor* tail = nullptr;
#define V7_APPEND_VISITOR(position, id, Class)              \
    {                                                       \
        IMessageArgsVisitor* visitor = new Class(mediator, id); \
        if (head == nullptr)                                \
            head = visitor;                                 \
        else                                                \
            tail->SetNext(visitor);                         \
        tail = visitor;                                     \
    }
    V7_MESSAGE_VISITOR_CHAIN(V7_APPEND_VISITOR)
#undef V7_APPEND_VISITOR
    return head;
}

// The reactions come with their families; until then a record is taken and
// nothing changes.
#define V7_EMPTY_ACTION(Class) \
    void Class::OnAction(IMessageArgs* /*record*/) {}
V7_MESSAGE_VISITOR_CLASSES(V7_EMPTY_ACTION)
#undef V7_EMPTY_ACTION
