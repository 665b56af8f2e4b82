#pragma once

#include "tcAPBench.h"

#include <functional>

class tcGuiApGraph;
class tcIniStore;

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
    // The settings store that keeps the spectrum graph's range ("OPTIONS"/"SPECTRA_RANGE"):
    // read after loading, written back when the bench goes. It must outlive the bench.
    void setSettingsStore(tcIniStore *store) { m_store = store; }
    tcBenchGroup *mainGroup() const { return m_mainGroup; }

private:
    tcGuiApGraph *findSpectrum() const;

    GroupFactory m_groupFactory;
    tcBenchGroup *m_mainGroup = nullptr;
    tcGuiApGraph *m_spectrum = nullptr;
    tcIniStore *m_store = nullptr;
};
