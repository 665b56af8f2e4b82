#pragma once

#include "tcAPBench.h"

#include <functional>

// The bench of this program: after loading it sizes the window from the background image
// "BKGRND" and creates the main control group.
class tcZR5Bench : public tcAPBench
{
public:
    // Creates the main control group for a loaded bench. The front panel supplies it; without
    // one the bench has no control group.
    using GroupFactory = std::function<std::unique_ptr<tcBenchGroup>(tcZR5Bench &bench)>;

    tcZR5Bench();
    explicit tcZR5Bench(const QString &skinFolder);
    ~tcZR5Bench() override;

    int load() override;
    void fitHostWindow() override;
    void attach(QWidget *host) override;

    void setMainGroupFactory(GroupFactory factory) { m_groupFactory = std::move(factory); }
    tcBenchGroup *mainGroup() const { return m_mainGroup; }

private:
    GroupFactory m_groupFactory;
    tcBenchGroup *m_mainGroup = nullptr;
};
