 .Now & -- a "comment" with a quote
"text" + --x
