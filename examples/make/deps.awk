# deps.awk: reads the rule that zarn -u wrote for one object and writes it
# back, then an empty rule "header:" for each header in it, as gcc -MP does.
# Given such a rule, make takes a header that has since been deleted or
# renamed as changed, instead of stopping with "No rule to make target",
# and compiles the object again: the compiler then names the source that
# still includes it. A header that is not a file under the name zarn wrote
# (zarn writes the paths it builds in lower case: include/Token.h is written
# include/token.h) gets no rule: deps.awk names it, exits with status 1, and
# the recipe stops before the compile.
#
# zarn's rule: the target, ':', then one word per file, each followed by a
# space; a long line ends in '\' and goes on after a newline and a tab; each
# '$' of a name is written '$$'. A name is tested with its '$$' made '$'
# again, and after "./" unless it is absolute (getline reads a file named
# "-" as standard input). Its empty rule has the name as zarn wrote it, with
# each '%' written '\%' (else the rule is a pattern rule) and a space before
# the ':' after a final '&' (else "&:" makes a grouped target).
{
	print
	for (i = 1; i <= NF; i++) {
		if (!deps) {
			target = target $i " "
			deps = $i ~ /:$/
			continue
		}
		if ($i == "\\")
			continue
		name = $i
		gsub(/\$\$/, "$", name)
		file = name ~ /^\// ? name : "./" name
		if ((getline line <file) < 0) {
			print "deps.awk: " target name ": no such file;" \
			    " zarn writes paths in lower case" | "cat >&2"
			bad = 1
			continue
		}
		close(file)
		rule = $i
		gsub(/%/, "\\%", rule)
		if (rule ~ /&$/)
			rule = rule " "
		rules = rules rule ":\n"
	}
}
END {
	if (bad)
		exit 1
	printf "%s", rules
}
