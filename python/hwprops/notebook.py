"""HTML tables of results for notebooks: a Result or Saturation as one row per property, array
results (Arrays) as one row per element, every number with its unit.

The package's classes show themselves through these (their _repr_html_); the functions take
any object with the attributes or keys of those classes, so the module needs nothing of the
package at import.
"""

from html import escape
import math

import numpy as np

#: Rows shown of a long array result: the first and last half of this, with a gap between.
MAX_ROWS = 40
DIGITS = 7

_STYLE = ('<style>.hwprops-table td, .hwprops-table th {text-align: right; '
          'font-variant-numeric: tabular-nums; padding: 1px 6px}</style>')


def _units():
    import hwprops
    units = dict(hwprops.UNITS)
    units.update(hwprops.TRANSPORT_UNITS)
    for name, unit in hwprops.TRANSPORT_UNITS.items():
        units[name + "_liquid"] = units[name + "_vapour"] = unit
    units.update(hwprops.SATURATION_UNITS)
    units["quality"] = "1"
    return units


def _cell(value):
    if hasattr(value, "name") and isinstance(value, int):  # an enum member: its name
        return value.name
    if isinstance(value, (bool, np.bool_)):
        return "yes" if value else "no"
    if isinstance(value, (int, np.integer)):
        return str(int(value))
    if isinstance(value, (float, np.floating)):
        return "" if math.isnan(value) else f"{float(value):.{DIGITS}g}"
    if value is None:
        return ""
    return str(getattr(value, "name", value))


def _code(codes, name, value):
    return codes[name].get(value, str(value)) if name in codes else _cell(value)


def result_html(result):
    """A Result or Saturation as a two-column table: property (unit) and value."""
    units = _units()
    data = result.as_dict() if hasattr(result, "as_dict") else dict(result)
    head = []
    for name in ("status", "phase", "equation"):
        if hasattr(result, name):
            head.append((name, getattr(result, name)))
    rows = [(n, v) for n, v in head] + [(n, v) for n, v in data.items()
                                          if n not in dict(head)]
    body = "".join(
        f"<tr><th style=\"text-align:left\">{escape(n)}</th><td>{escape(_cell(v))}</td>"
        f"<td style=\"text-align:left\">{escape(units.get(n, ''))}</td></tr>"
        for n, v in rows)
    return (f'{_STYLE}<table class="hwprops-table"><caption>{escape(type(result).__name__)}'
            f"</caption><tbody>{body}</tbody></table>")


def arrays_html(arrays):
    """An array result as a table, one row per element (in C order for more than one
    dimension, with its index), the middle left out beyond MAX_ROWS."""
    units = _units()
    names = list(arrays.keys())
    cols = [np.asarray(arrays[n]) for n in names]
    shape = cols[0].shape if cols else ()
    flat = [c.reshape(-1) for c in cols]
    n = flat[0].size if flat else 0
    shown = list(range(n)) if n <= MAX_ROWS else (list(range(MAX_ROWS // 2)) + [None]
                                                   + list(range(n - MAX_ROWS // 2, n)))
    head = "<th>index</th>" + "".join(
        f"<th>{escape(name)}" + (f" [{escape(units[name])}]" if name in units else "") + "</th>"
        for name in names)
    # Status codes by name, as the scalar results show them.
    import hwprops
    codes = {"status": {int(m): m.name for m in (hwprops.Status if "quality" in names
                                                  else hwprops.SaturationStatus)},
             "transport_status": hwprops.TRANSPORT_STATUSES}
    rows = []
    for i in shown:
        if i is None:
            rows.append(f'<tr><td colspan="{len(names) + 1}" style="text-align:center">'
                        f"... {n - MAX_ROWS} rows not shown ...</td></tr>")
            continue
        index = ", ".join(str(k) for k in np.unravel_index(i, shape)) if shape else ""
        rows.append(f"<tr><td>{escape(index)}</td>"
                    + "".join(f"<td>{escape(_code(codes, name, c[i].item()))}</td>"
                              for name, c in zip(names, flat)) + "</tr>")
    caption = f"{type(arrays).__name__}: shape {shape}"
    return (f'{_STYLE}<table class="hwprops-table"><caption>{escape(caption)}</caption>'
            f"<thead><tr>{head}</tr></thead><tbody>{''.join(rows)}</tbody></table>")
