#pragma once

#include <QString>

#include <map>
#include <vector>

// Cells that scrolled out of view, by reuse identifier, waiting to be handed out again. Only a
// couple per identifier are kept; the rest are deleted.
template<typename Cell>
class ReusePool
{
public:
    static constexpr size_t Kept = 2;

    Cell *take(const QString &identifier)
    {
        auto it = m_cells.find(identifier);
        if (it == m_cells.end() || it->second.empty())
            return nullptr;
        Cell *cell = it->second.back();
        it->second.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    // Hides the cell and keeps it (or deletes it later when it has no identifier).
    void put(Cell *cell)
    {
        cell->hide();
        if (cell->reuseIdentifier().isEmpty())
            cell->deleteLater();
        else
            m_cells[cell->reuseIdentifier()].push_back(cell);
    }
    // The extra cells go once the event under way is handled: a tap on a cell can reload its own
    // list, and the cell must outlive the handling of that tap.
    void trim()
    {
        for (auto &[id, cells] : m_cells)
            while (cells.size() > Kept) {
                Cell *cell = cells.back();
                cells.pop_back();
                cell->setParent(nullptr);
                cell->deleteLater();
            }
    }

private:
    std::map<QString, std::vector<Cell *>> m_cells;
};
