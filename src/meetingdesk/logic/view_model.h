#pragma once
// Models and presentations: each large window area has a model (its logic,
// the engine and the shared state), a presentation (between view and model;
// logs user actions and forwards them) and a view. Models find each other by
// id through the mediator and ask each other to act with cooperation
// commands. GUI thread only.

#include <wx/string.h>

#include <map>
#include <memory>
#include <vector>

#include "logic/cmd_args.h"
#include "logic/user_collection.h"

// Model ids in the mediator's registry.
enum ViewModelId : int {
    kFrameModelId = 1,
    kVideoPanelModelId = 2,
    kParticipantListModelId = 3,
    kMiscPanelModelId = 4,
};

class IViewModel {
public:
    virtual ~IViewModel() = default;
    virtual void Detach() = 0;
    virtual void ExecuteCommand(ICmdArgs* args) = 0;
    virtual void DoCooperation(ICmdArgs* args) = 0;
    virtual int GetSelfId() = 0;
    virtual std::shared_ptr<IUser> GetSelf() = 0;
    virtual std::shared_ptr<IUser> GetUser(int userId) = 0;
    virtual std::shared_ptr<IUser> GetPresenter() = 0;
    virtual std::shared_ptr<IUser> GetHost() = 0;
    virtual std::shared_ptr<IUser> GetBoss() = 0;
    virtual bool CheckCapability(int kind, int value) = 0;
    // Appends owned users to the caller's vector.
    virtual void GetAllUsers(std::vector<IUser*>& users) = 0;
    // Replaces the vector's users with the current ones; false when there are none.
    virtual bool RefreshUsers(std::vector<IUser*>& users) = 0;
};

// The defaults every model shares.
class AbsViewModel : public IViewModel {
public:
    void Detach() override {}
    void ExecuteCommand(ICmdArgs* /*args*/) override {}
    void DoCooperation(ICmdArgs* /*args*/) override {}
    int GetSelfId() override;
    std::shared_ptr<IUser> GetSelf() override;
    std::shared_ptr<IUser> GetUser(int userId) override;
    std::shared_ptr<IUser> GetPresenter() override;
    std::shared_ptr<IUser> GetHost() override;
    std::shared_ptr<IUser> GetBoss() override;
    bool CheckCapability(int /*kind*/, int /*value*/) override { return false; }
    void GetAllUsers(std::vector<IUser*>& users) override;
    bool RefreshUsers(std::vector<IUser*>& users) override;

    virtual std::shared_ptr<IUser> GetUserByName(const wxString& name);
    virtual void OnModeChanged(int /*mode*/) {}
    virtual void OnUsersStateChanged(int /*unused*/) {}
    virtual void OnPresenterChanged(int /*userId*/, bool /*gained*/) {}
    virtual bool RaiseHand();
    virtual bool LowerHand();
    virtual bool RequestPresenter();
    virtual bool TakeHostControl();
    // A model that is asked to update buttons overrides this.
    virtual void UpdateButtonState(int index, int state);
    virtual bool EnableVideoSession(bool on);
    virtual bool EnableAudioSession(bool on);

    unsigned GetUserCount();
    int GetSpeakingUserCount();

private:
    bool SendHand(bool up);
};

// The translated name of a conference mode; "Default" for an unknown one.
wxString GetConfModeName(int mode);

class IViewPresentation {
public:
    virtual ~IViewPresentation() = default;
    virtual void Detach(int flag) = 0;
    virtual void ExecuteCommand(ICmdArgs* args) = 0;
    virtual int GetSelfId() = 0;
    virtual std::shared_ptr<IUser> GetSelf() = 0;
    virtual std::shared_ptr<IUser> GetUser(int userId) = 0;
    virtual std::shared_ptr<IUser> GetPresenter() = 0;
    virtual std::shared_ptr<IUser> GetHost() = 0;
    virtual bool CheckCapability(int kind, int value) = 0;
    virtual bool RefreshUsers(std::vector<IUser*>& users) = 0;
    virtual void OnGainPresenter() = 0;
    virtual void OnLosePresenter() = 0;
};

// What every presentation does with its view and model: forwarding to the
// model, the answers without a model, and the detach. The view and the model
// are owned by whoever built the triple. Model must offer SetPresentation.
template <typename View, typename Model>
class TViewPresentation : public IViewPresentation {
public:
    // Stores both, then hands this presentation to the model.
    virtual void Init(View* view, Model* model) {
        m_pView = view;
        m_pModel = model;
        if (m_pModel != nullptr) m_pModel->SetPresentation(this);
    }
    // Tells the view, then the model, and forgets both.
    void Detach(int flag) override {
        if (m_pView != nullptr) DetachView(flag);
        if (m_pModel != nullptr) m_pModel->Detach();
        m_pView = nullptr;
        m_pModel = nullptr;
    }
    void ExecuteCommand(ICmdArgs* args) override {
        if (m_pModel != nullptr) m_pModel->ExecuteCommand(args);
    }
    int GetSelfId() override { return m_pModel != nullptr ? m_pModel->GetSelfId() : 0; }
    std::shared_ptr<IUser> GetSelf() override {
        return m_pModel != nullptr ? m_pModel->GetSelf() : Empty();
    }
    std::shared_ptr<IUser> GetUser(int userId) override {
        return m_pModel != nullptr ? m_pModel->GetUser(userId) : Empty();
    }
    std::shared_ptr<IUser> GetPresenter() override {
        return m_pModel != nullptr ? m_pModel->GetPresenter() : Empty();
    }
    std::shared_ptr<IUser> GetHost() override {
        return m_pModel != nullptr ? m_pModel->GetHost() : Empty();
    }
    bool CheckCapability(int kind, int value) override {
        return m_pModel != nullptr && m_pModel->CheckCapability(kind, value);
    }
    bool RefreshUsers(std::vector<IUser*>& users) override {
        return m_pModel != nullptr && m_pModel->RefreshUsers(users);
    }

    View* GetView() const { return m_pView; }
    Model* GetModel() const { return m_pModel; }

protected:
    // The view's own detach; the view is set when this runs.
    virtual void DetachView(int /*flag*/) {}

private:
    static std::shared_ptr<IUser> Empty() { return std::make_shared<UserImp>(); }

    View* m_pView = nullptr;
    Model* m_pModel = nullptr;
};

// One cooperation command a model accepts.
class IModelCooperationCmd {
public:
    virtual ~IModelCooperationCmd() = default;
    virtual void Execute(ICmdArgs* args) = 0;
};

// Runs a member function of the model with the arguments as they came; the
// Args type only fixes the member function's parameter.
template <typename Model, typename Args>
class PanelsCooperationCommand : public IModelCooperationCmd {
public:
    using Handler = void (Model::*)(Args*);
    PanelsCooperationCommand(Model* model, Handler handler)
        : m_pModel(model), m_pHandler(handler) {}
    void Execute(ICmdArgs* args) override {
        if (m_pModel == nullptr || m_pHandler == nullptr) return;
        (m_pModel->*m_pHandler)(static_cast<Args*>(args));
    }

private:
    Model* m_pModel;
    Handler m_pHandler;
};

// The store of a model's cooperation commands by command id; owns them.
class CooperationCommandStore {
public:
    template <typename Model, typename Args>
    void Add(int command, Model* model, void (Model::*handler)(Args*)) {
        m_commands[command] =
            std::make_unique<PanelsCooperationCommand<Model, Args>>(model, handler);
    }
    // Runs the command registered for the arguments' id; nothing for an
    // unknown id or null arguments.
    void Run(ICmdArgs* args) const;
    size_t Size() const { return m_commands.size(); }

private:
    std::map<int, std::unique_ptr<IModelCooperationCmd>> m_commands;
};
