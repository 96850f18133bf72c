#pragma once
// The meeting point of the conference logic: it owns the engine session (the
// controller, the notification receiver and the interfaces the start hands
// out), the registry of the view models, the chain of message visitors that
// every record is dispatched into, the frame as the sink of posted commands,
// and the table between layout numbers and layout command ids.
// Instance is safe from any thread; everything else runs on the GUI thread.

#include <wx/string.h>

#include <cstdint>
#include <map>

#include "conference_engine/conference_controller.h"

class wxEvtHandler;
class IMessageArgs;
class IMessageArgsVisitor;
class IViewModel;
class ICmdArgs;
class NotificationReceiverImp;

class ConfUIModelMediator {
public:
    static ConfUIModelMediator* Instance();
    // Deletes the instance, as the exit handler does: the controller is
    // released without leaving. The next Instance makes a new one.
    static void Release();

    virtual ~ConfUIModelMediator();
    ConfUIModelMediator(const ConfUIModelMediator&) = delete;
    ConfUIModelMediator& operator=(const ConfUIModelMediator&) = delete;

    // Hands the record to the head of the visitor chain.
    void Dispatch(IMessageArgs* record);

    // Nothing for a null model; otherwise replaces any entry of the id.
    void RegisterModel(int id, IViewModel* model);
    // Removes the entry only while it holds this model, so a model that was
    // replaced under its id leaves its successor registered.
    void UnregisterModel(int id, IViewModel* model);
    IViewModel* GetModel(int id) const;
    void ForwardToModel(int id, ICmdArgs* args);

    // Creates the receiver and the controller, starts it and applies the
    // video options; false when creation or the start fails.
    bool StartController(wxEvtHandler* sink);
    // Leaves the conference and releases the controller and the receiver.
    void StopController();

    IConferenceController* GetController() const { return m_pController; }
    IConferenceCommand* GetCommand() const { return m_pCommand; }
    IConferenceMedia* GetMedia() const { return m_pMedia; }
    IConferenceRecorder* GetRecorder() const { return m_pRecorder; }
    NotificationReceiverImp* GetReceiver() const { return m_pReceiver; }
    wxEvtHandler* GetEventSink() const { return m_pEventSink; }
    IMessageArgsVisitor* GetVisitorChain() const { return m_pVisitors; }
    // The paired value of a layout number or layout command id; 0 for any other key.
    int MapLayout(int key) const;

    // The capture colour-space code of a name; 0 for an unknown name.
    static int ColorSpaceCode(const wxString& name);

private:
    ConfUIModelMediator();
    void ReleaseController();

    std::map<int, IViewModel*> m_models;
    IConferenceController* m_pController = nullptr;
    IConferenceCommand* m_pCommand = nullptr;
    IConferenceExtra* m_pFourth = nullptr;
    IConferenceRecorder* m_pRecorder = nullptr;
    NotificationReceiverImp* m_pReceiver = nullptr;
    IConferenceMedia* m_pMedia = nullptr;
    IMessageArgsVisitor* m_pVisitors = nullptr;
    wxEvtHandler* m_pEventSink = nullptr;
    std::map<int, int> m_layouts;
    int32_t m_nProbeHandle = 0;
};
