/* floor: read every file named in a list once, the least work any
 * dependency scanner of the tree must do. Usage: floor LIST
 * LIST holds one path a line. Each file is opened, read whole through one
 * reused 64 KiB buffer and closed, once, in one process. Prints the file
 * count and bytes read. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static char buf[1 << 16];

int main(int argc, char **argv)
{
	FILE *list;
	char path[4096];
	unsigned long files = 0, bytes = 0;

	if (argc != 2) {
		fprintf(stderr, "usage: floor LIST\n");
		return 2;
	}
	list = fopen(argv[1], "r");
	if (!list) {
		perror(argv[1]);
		return 1;
	}
	while (fgets(path, sizeof(path), list)) {
		size_t len = strcspn(path, "\r\n");
		ssize_t n;
		int fd;

		if (len == 0)
			continue;
		path[len] = '\0';
		fd = open(path, O_RDONLY);
		if (fd < 0) {
			perror(path);
			return 1;
		}
		while ((n = read(fd, buf, sizeof(buf))) > 0)
			bytes += n;
		if (n < 0) {
			perror(path);
			return 1;
		}
		close(fd);
		files++;
	}
	fclose(list);
	printf("%lu files, %lu bytes\n", files, bytes);
	return 0;
}
