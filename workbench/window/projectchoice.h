#pragma once

#include <QString>

namespace lumora {

// What the commands of the URL list ask of the project list: whether a project is chosen, and
// its title.
class ProjectChoice {
public:
    virtual bool projectChosen() const = 0;
    virtual QString chosenTitle() const = 0;

protected:
    ~ProjectChoice() = default;
};

} // namespace lumora
