// What the program says of itself (web/page_constants.cc), with what the
// page reads of it by name made once: each column's place by its id, the
// question of the starting year, and the columns a table shows.

export function programConstants(said) {
  const { columns, realColumn } = said;
  const places = new Map(columns.map((column, i) => [column.id, i]));
  // The columns a table shows, in order, each with its place among the
  // program's (`place`): the program's own, and after the one it follows
  // the column of the starting year's dollars (`real`), its words said of
  // `year`.
  const columnsShown = (year) => {
    const inYear = (text) => text.replace("{year}", year);
    const real = {
      ...realColumn,
      heading: inYear(realColumn.heading),
      name: inYear(realColumn.name),
      meaning: inYear(realColumn.meaning),
      key: false,
      real: true,
      place: -1,
    };
    return columns.flatMap((column, place) => {
      const shown = { ...column, real: false, place };
      return column.id === realColumn.after ? [shown, real] : [shown];
    });
  };
  return {
    ...said,
    places,
    columnsShown,
    yearQuestion: said.questions.findIndex((question) => question.id === "year"),
  };
}
