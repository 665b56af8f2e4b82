#pragma once

#include "tcGuiGraphDragger.h"

class tcGuiApGraph;

// Steps the audio spectrum's display range of a response graph: a vertical drag or a wheel turn
// moves it one step.
class tcSpectrumDragger : public tcGuiGraphDragger
{
    Q_OBJECT

public:
    explicit tcSpectrumDragger(tcGuiApGraph *graph, QObject *parent = nullptr);

    int drag(int dx, int dy) override;
    int wheel(int steps) override;

    tcGuiApGraph *apGraph() const { return m_apGraph; }

private:
    void stepRange(int step);

    tcGuiApGraph *m_apGraph;
};
