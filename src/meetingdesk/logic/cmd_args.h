#pragma once
// The arguments of a cooperation command, one view model asking another to
// act. The sender builds one on the stack; the receiver reads it during the
// call through the type its stored command expects.

#include <tuple>
#include <utility>

class ICmdArgs {
public:
    virtual ~ICmdArgs() = default;
    virtual int GetCommand() const = 0;
};

class AbsCmdArgs : public ICmdArgs {
public:
    explicit AbsCmdArgs(int command) : m_nCommand(command), m_nValue(0) {}
    AbsCmdArgs(int command, int value) : m_nCommand(command), m_nValue(value) {}
    int GetCommand() const override { return m_nCommand; }
    int GetValue() const { return m_nValue; }

private:
    const int m_nCommand;
    const int m_nValue;
};

// Over a tuple of the command's values: (int, int), (int, bool, bool) for the
// video-state command, (int, bool) for the host change.
template <typename Tuple>
class TAbsCmdArgs;

template <typename... Values>
class TAbsCmdArgs<std::tuple<Values...>> : public ICmdArgs {
public:
    explicit TAbsCmdArgs(int command, Values... values)
        : m_values(std::move(values)...), m_nCommand(command) {}
    int GetCommand() const override { return m_nCommand; }
    template <size_t kIndex>
    const std::tuple_element_t<kIndex, std::tuple<Values...>>& Get() const {
        return std::get<kIndex>(m_values);
    }
    const std::tuple<Values...>& GetValues() const { return m_values; }

private:
    const std::tuple<Values...> m_values;
    const int m_nCommand;
};
